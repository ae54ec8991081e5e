import { describe, expect, it } from 'vitest';
import { createdDate, editProblem, fieldText, matchingUsers, userListOf } from './userRecords.js';

const USERS = [
  { id: 1, name: 'Ada Lovelace', email: 'ada@example.com' },
  { id: 2, name: 'Émile Zola', email: 'EMILE@Paris.fr' },
  { id: 3, name: 'Linus', email: 'linus@kernel.org' },
  { id: 4, email: 'nameless@example.com' },
  { id: 5, name: 42, email: null },
];

describe('search over the user list', () => {
  it.each([
    ['the empty text', '', [1, 2, 3, 4, 5]],
    ['a name in small letters', 'ada', [1]],
    ['a name in capitals', 'ADA', [1]],
    ['letters outside ASCII, in either case', 'ÉMILE', [2]],
    ['an e-mail address written in capitals', 'emile@paris', [2]],
    ['a run in the middle of a name', 'velac', [1]],
    ['one space, found only where a space is', ' ', [1, 2]],
    ['a trailing space, not trimmed', 'linus ', []],
    ['the id, which is not searched', '3', []],
    ['a member that is missing or not text, read as empty', 'example.com', [1, 4]],
    ['text that nothing holds', 'zzz', []],
  ])('%s', (_, searchText, ids) => {
    expect(matchingUsers(USERS, searchText).map((user) => user.id)).toEqual(ids);
  });

  it('keeps the order of the list', () => {
    const reversed = [...USERS].reverse();
    expect(matchingUsers(reversed, 'a').map((user) => user.id)).toEqual([4, 2, 1]);
  });
});

describe('record members', () => {
  it.each([
    ['text', { name: 'Ada' }, 'Ada'],
    ['empty text', { name: '' }, ''],
    ['missing', {}, ''],
    ['null', { name: null }, ''],
    ['a number', { name: 7 }, ''],
    ['in no record at all', null, ''],
  ])('a name that is %s shows as %j', (_, record, shown) => {
    expect(fieldText(record, 'name')).toBe(shown);
  });

  it.each([
    ['a list', [USERS[0]], [USERS[0]]],
    ['missing', undefined, []],
    ['null', null, []],
    ['an object', { 1: USERS[0] }, []],
  ])('a users payload that is %s lists %j', (_, payload, list) => {
    expect(userListOf(payload)).toEqual(list);
  });
});

describe('creation date', () => {
  it('shows the date alone, as the engine formats it by default', () => {
    const shown = createdDate('2024-03-05T22:30:00Z');
    expect(shown).toBe(new Date('2024-03-05T22:30:00Z').toLocaleDateString());
    expect(shown).not.toMatch(/:|22|30/);
  });

  it.each([['not a date'], [''], [undefined]])(
    'shows %j as the engine text for an invalid date',
    (value) => {
      expect(createdDate(value)).toBe('Invalid Date');
    },
  );
});

describe('checks before an edit is sent', () => {
  const REQUIRED = 'Name and email are required';
  const INVALID = 'Invalid email format';

  it.each([
    ['', 'ada@example.com', REQUIRED],
    ['   ', 'ada@example.com', REQUIRED],
    ['\u00a0\t\u2028', 'ada@example.com', REQUIRED],
    ['Ada', '', REQUIRED],
    ['Ada', ' \ufeff ', REQUIRED],
    ['Ada', 'ada example@x.com', INVALID],
    ['Ada', 'ada@exam\u2003ple.com', INVALID],
    ['Ada', ' ada@example.com', INVALID],
    ['Ada', 'ada.example.com', INVALID],
    ['Ada', 'ada@@example.com', INVALID],
    ['Ada', 'a@b@example.com', INVALID],
    ['Ada', 'ada@example', INVALID],
    ['Ada', 'ada@.com', INVALID],
    ['Ada', 'ada@com.', INVALID],
    ['Ada', '@example.com', INVALID],
    ['Ada', 'ada@example.com', null],
    ['  Ada  ', 'ada@example.com', null],
    ['Ada', 'ada@mail.example.co.uk', null],
    ['Ada', 'ada@example..com', null],
    ['Ada', 'ada@example.com.', null],
    ['Ada', 'ada@.example.com', null],
    ['Ada', 'ä@ö.ü', null],
  ])('name %j with e-mail %j: %s', (name, email, problem) => {
    expect(editProblem(name, email)).toBe(problem);
  });
});
