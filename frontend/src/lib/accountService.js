// Client of the account service. Requests go through axios's default instance
// with its default settings; every operation resolves, once, to one plain
// outcome value and never rejects:
//   { kind: 'success', ...payload }
//   { kind: 'refusal', message? }            2xx that does not report success
//   { kind: 'failure', message?, status? }   no answer, non-2xx, or a 2xx null body
import axios from 'axios';
import { API_BASE_URL } from '../config/index.js';

export const SUCCESS = 'success';
export const REFUSAL = 'refusal';
export const FAILURE = 'failure';

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

// `success` counts unless absent, false, null, 0 or empty: JSON truthiness.
const reportsSuccess = (body) => isObject(body) && Boolean(body.success);

// Only a non-empty text counts as a message; anything else is treated as none.
function messageOf(body) {
  if (!isObject(body)) return undefined;
  const { message } = body;
  return typeof message === 'string' && message !== '' ? message : undefined;
}

function withMessage(outcome, body) {
  const message = messageOf(body);
  return message === undefined ? outcome : { ...outcome, message };
}

// Copies the members that are present, so a missing one stays missing.
function pick(body, names) {
  const payload = {};
  for (const name of names) {
    if (Object.prototype.hasOwnProperty.call(body, name)) payload[name] = body[name];
  }
  return payload;
}

// The body arrives as axios's default response handling leaves it: parsed
// JSON when the text parses (white space around it allowed), else the raw
// text, and "" for an empty body. The engine has already removed a UTF-8
// byte-order mark while decoding the text.
function answered(response, payloadNames) {
  const body = response.data;
  if (body === null) return { kind: FAILURE };
  if (reportsSuccess(body)) return { kind: SUCCESS, ...pick(body, payloadNames) };
  return withMessage({ kind: REFUSAL }, body);
}

function failed(error) {
  const response = error?.response;
  if (!response || typeof response.status !== 'number' || response.status === 0) {
    return { kind: FAILURE };
  }
  return withMessage({ kind: FAILURE, status: response.status }, response.data);
}

async function send(request, payloadNames = []) {
  let response;
  try {
    response = await request();
  } catch (error) {
    return failed(error);
  }
  return answered(response, payloadNames);
}

const url = (endpoint) => `${API_BASE_URL}/${endpoint}`;
const bearer = (token) => ({ headers: { Authorization: `Bearer ${token}` } });

export function login(email, password) {
  return send(() => axios.post(url('login.php'), { email, password }), ['token', 'user']);
}

export function register(name, email, password) {
  return send(() => axios.post(url('register.php'), { name, email, password }));
}

export function fetchUsers(token) {
  return send(() => axios.get(url('users.php'), bearer(token)), ['users']);
}

export function updateUser(token, id, name, email) {
  return send(() => axios.put(url('users.php'), { id, name, email }, bearer(token)));
}

export function deleteUser(token, id) {
  return send(() => axios.delete(url('users.php'), { ...bearer(token), data: { id } }));
}
