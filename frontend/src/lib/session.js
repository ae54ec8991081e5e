// The session lives only in localStorage: every operation reads or writes
// storage at the moment it is called, so no reader ever sees a stale copy.

const TOKEN_KEY = 'authToken';
const USER_KEY = 'user';

/** Keeps a sign-in's token and user record, token first; both unchecked. */
export function storeSession(token, user) {
  // Serialised before any write, so a record that cannot be serialised leaves
  // storage untouched. Storage turns a missing token into "undefined"; a
  // missing user record has no JSON form and becomes "undefined" the same way.
  const userText = JSON.stringify(user);
  const previousToken = localStorage.getItem(TOKEN_KEY);
  localStorage.setItem(TOKEN_KEY, token);
  try {
    localStorage.setItem(USER_KEY, userText);
  } catch (error) {
    // A refused second write must not leave a half-stored sign-in behind, which
    // the next start would resume without its user record.
    if (previousToken === null) localStorage.removeItem(TOKEN_KEY);
    else localStorage.setItem(TOKEN_KEY, previousToken);
    throw error;
  }
}

/** A session exists when a non-empty token is stored. */
export function hasSession() {
  return Boolean(localStorage.getItem(TOKEN_KEY));
}

/**
 * The stored user record, or null when there is none: absent, empty, "null",
 * text that does not parse (such as "undefined") and JSON that is not an
 * object all mean no record. Never throws.
 */
export function readUser() {
  const text = localStorage.getItem(USER_KEY);
  if (!text) return null;
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

/** The stored token as text, or null when none is stored. */
export function readToken() {
  return localStorage.getItem(TOKEN_KEY);
}

/**
 * Ends the session: clears storage, lowers the flag, then goes to the login
 * route. Called from an event handler, the flag change and the navigation land
 * in one render, so the login view shows directly with one new history entry.
 */
export function signOut(setIsAuthenticated, navigate) {
  localStorage.removeItem(TOKEN_KEY);
  localStorage.removeItem(USER_KEY);
  setIsAuthenticated(false);
  navigate('/login');
}
