import { describe, expect, it, vi } from 'vitest';
import { hasSession, readToken, readUser, signOut, storeSession } from './session.js';

const USER = {
  id: 7,
  name: 'Zoë Ångström',
  email: 'zoe@example.com',
  created_at: '2024-01-02 03:04:05',
};

describe('storeSession', () => {
  // prettier-ignore
  it.each([
    ['a token and a record', 'tok-1', USER, 'tok-1', '{"id":7,"name":"Zoë Ångström","email":"zoe@example.com","created_at":"2024-01-02 03:04:05"}'],
    ['an empty token and a null record', '', null, '', 'null'],
    ['neither member', undefined, undefined, 'undefined', 'undefined'],
    ['a number token and a string id', 42, { id: 'u-1', name: ' x ' }, '42', '{"id":"u-1","name":" x "}'],
  ])('stores %s unchanged', (_label, token, user, tokenText, userText) => {
    storeSession(token, user);
    expect(localStorage.getItem('authToken')).toBe(tokenText);
    expect(localStorage.getItem('user')).toBe(userText);
  });

  it('writes the token before the user record', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    storeSession('tok', USER);
    expect(setItem.mock.calls.map(([key]) => key)).toEqual(['authToken', 'user']);
  });

  it('overwrites an earlier session', () => {
    storeSession('old', { id: 1 });
    storeSession('new', { id: 2 });
    expect(readToken()).toBe('new');
    expect(readUser()).toEqual({ id: 2 });
  });

  it.each([
    ['no earlier session', null, null],
    ['an earlier session', 'old', 'old'],
  ])('leaves the token as it was when the user record is refused (%s)', (_, before, after) => {
    if (before !== null) localStorage.setItem('authToken', before);
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (key, value) {
      if (key === 'user') throw new DOMException('quota', 'QuotaExceededError');
      return setItem.call(this, key, value);
    });
    expect(() => storeSession('new', USER)).toThrow('quota');
    expect(readToken()).toBe(after);
    expect(localStorage.getItem('user')).toBeNull();
  });
});

describe('reading', () => {
  it.each([
    [null, false],
    ['', false],
    [' ', true],
    ['undefined', true],
    ['abc.def', true],
  ])('token %j means a session: %s', (stored, expected) => {
    if (stored !== null) localStorage.setItem('authToken', stored);
    expect(hasSession()).toBe(expected);
  });

  it.each([null, '', 'null', 'undefined', '{"id":', '42', '"text"', '[{"id":1}]', 'true'])(
    'user value %j is no record',
    (stored) => {
      if (stored !== null) localStorage.setItem('user', stored);
      expect(readUser()).toBeNull();
    },
  );

  it('goes to storage on every read, never to a copy', () => {
    storeSession('first', USER);
    expect(readToken()).toBe('first');
    expect(readUser()).toEqual(USER);
    localStorage.setItem('authToken', 'second');
    localStorage.setItem('user', '{"id":8}');
    expect(readToken()).toBe('second');
    expect(readUser()).toEqual({ id: 8 });
    localStorage.removeItem('authToken');
    expect(readToken()).toBeNull();
    expect(hasSession()).toBe(false);
  });
});

describe('signOut', () => {
  it('removes both keys, lowers the flag, then navigates to /login', () => {
    storeSession('tok', USER);
    const steps = [];
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(function (key) {
      steps.push(`remove ${key}`);
      delete this[key];
    });
    signOut(
      (flag) => steps.push(`flag ${flag}`),
      (path) => steps.push(`navigate ${path}`),
    );
    expect(steps).toEqual(['remove authToken', 'remove user', 'flag false', 'navigate /login']);
    expect(localStorage.length).toBe(0);
  });

  it('runs on an empty store', () => {
    const setIsAuthenticated = vi.fn();
    const navigate = vi.fn();
    signOut(setIsAuthenticated, navigate);
    expect(setIsAuthenticated).toHaveBeenCalledWith(false);
    expect(navigate).toHaveBeenCalledExactlyOnceWith('/login');
  });
});
