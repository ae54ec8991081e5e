import { describe, expect, it } from 'vitest';
import { FALLBACK_TEXTS, outcomeText } from './fallbackTexts.js';

const GENERIC = 'An error occurred. Please try again.';

describe('outcomeText', () => {
  it.each([
    ['login', 'refusal', 'Login failed'],
    ['login', 'failure', GENERIC],
    ['register', 'refusal', 'Registration failed'],
    ['register', 'failure', GENERIC],
    ['fetchUsers', 'refusal', 'Failed to fetch users'],
    ['fetchUsers', 'failure', 'Failed to fetch users'],
    ['updateUser', 'refusal', 'Failed to update user'],
    ['updateUser', 'failure', 'Failed to update user'],
    ['deleteUser', 'refusal', 'Failed to delete user'],
    ['deleteUser', 'failure', 'Failed to delete user'],
  ])('%s %s without a message reads %j', (operation, kind, text) => {
    expect(outcomeText(operation, { kind })).toBe(text);
    expect(outcomeText(operation, { kind, status: 500 })).toBe(text);
  });

  it.each(Object.keys(FALLBACK_TEXTS))("%s shows the service's own message", (operation) => {
    expect(outcomeText(operation, { kind: 'refusal', message: 'Email taken' })).toBe('Email taken');
    expect(outcomeText(operation, { kind: 'failure', status: 401, message: 'Expired' })).toBe(
      'Expired',
    );
  });
});
