// Plain rules of the user list: what a record shows, which records a search
// keeps, how a creation date reads and when an edit may be sent.

/**
 * A record's `name` or `email` as text. The service promises texts, but a
 * record that breaks that promise must not break the view, so anything else
 * (missing, null, a number) reads as the empty text.
 */
export function fieldText(record, field) {
  const value = record?.[field];
  return typeof value === 'string' ? value : '';
}

/** The `users` payload as a list; a success without one lists nobody. */
export function userListOf(payload) {
  return Array.isArray(payload) ? payload : [];
}

/**
 * The records whose name or e-mail address contains the search text, both
 * lower-cased, in the list's order. The text is used as typed (a space must
 * match a space); `toLowerCase` is the locale-independent Unicode mapping.
 */
export function matchingUsers(users, searchText) {
  if (searchText === '') return users;
  const needle = searchText.toLowerCase();
  return users.filter(
    (record) =>
      fieldText(record, 'name').toLowerCase().includes(needle) ||
      fieldText(record, 'email').toLowerCase().includes(needle),
  );
}

// `toLocaleDateString` builds a new formatter on every call, which in the web
// engine costs about a quarter of a millisecond: seconds for a list of ten
// thousand. One formatter with the default locale and options gives the same
// text.
let defaultDateFormat;

/** `created_at` as a date alone, in the engine's default locale and options. */
export function createdDate(createdAt) {
  const date = new Date(createdAt);
  // A formatter refuses an invalid date; the engine's own text for one is wanted.
  if (Number.isNaN(date.getTime())) return date.toLocaleDateString();
  defaultDateFormat ??= new Intl.DateTimeFormat();
  return defaultDateFormat.format(date);
}

export const REQUIRED_TEXT = 'Name and email are required';
export const INVALID_EMAIL_TEXT = 'Invalid email format';

// `\s` and `trim` agree on what whitespace is, so an address that passes
// holds none at all.
const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** Why an edit may not be sent, or null when it may; the values stay as typed. */
export function editProblem(name, email) {
  if (name.trim() === '' || email.trim() === '') return REQUIRED_TEXT;
  if (!EMAIL_PATTERN.test(email)) return INVALID_EMAIL_TEXT;
  return null;
}
