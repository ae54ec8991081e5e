// Runs in jsdom, where axios uses its XMLHttpRequest adapter and jsdom's
// XMLHttpRequest enforces the cross-origin rules, against a real server on
// loopback: what is asserted here is what went over the wire.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startScriptedServer, unreachableBaseUrl } from '../test/scriptedServer.js';
import { deleteUser, fetchUsers, login, register, updateUser } from './accountService.js';

const target = vi.hoisted(() => ({ baseUrl: '' }));
vi.mock('../config/index.js', () => ({
  get API_BASE_URL() {
    return target.baseUrl;
  },
}));

let server;

beforeAll(async () => {
  server = await startScriptedServer();
});
afterAll(() => server.close());
beforeEach(() => {
  server.reset();
  target.baseUrl = server.baseUrl;
});

// Headers that the engine adds to every request, beyond what the client sets.
const ENGINE_HEADERS = new Set([
  'host',
  'connection',
  'origin',
  'referer',
  'user-agent',
  'accept-language',
  'accept-encoding',
  'content-length',
]);

function clientHeaders(rawHeaders) {
  const pairs = [];
  for (let i = 0; i < rawHeaders.length; i += 2) {
    const name = rawHeaders[i].toLowerCase();
    if (!ENGINE_HEADERS.has(name)) pairs.push([name, rawHeaders[i + 1]]);
  }
  return pairs.sort(([a], [b]) => a.localeCompare(b));
}

const ACCEPT = ['accept', 'application/json, text/plain, */*'];
const JSON_TYPE = ['content-type', 'application/json'];
const NAME = ' Zoë "Z" Ångström\\ 𝄞 ';
const EMAIL = 'Zoë.Upper@Example.COM ';
const PASSWORD = ' pässwörd\n\t"x" ';
const TOKEN = 'eyJ.token+/=';

describe('requests on the wire', () => {
  it.each([
    [
      'login',
      () => login(EMAIL, PASSWORD),
      'POST',
      [ACCEPT, JSON_TYPE],
      '{"email":"Zoë.Upper@Example.COM ","password":" pässwörd\\n\\t\\"x\\" "}',
    ],
    [
      'register',
      () => register(NAME, EMAIL, PASSWORD),
      'POST',
      [ACCEPT, JSON_TYPE],
      '{"name":" Zoë \\"Z\\" Ångström\\\\ 𝄞 ","email":"Zoë.Upper@Example.COM ","password":" pässwörd\\n\\t\\"x\\" "}',
    ],
    [
      'fetchUsers',
      () => fetchUsers(TOKEN),
      'GET',
      [ACCEPT, ['authorization', `Bearer ${TOKEN}`]],
      '',
    ],
    [
      'updateUser with a number id',
      () => updateUser(TOKEN, 12, NAME, EMAIL),
      'PUT',
      [ACCEPT, ['authorization', `Bearer ${TOKEN}`], JSON_TYPE],
      '{"id":12,"name":" Zoë \\"Z\\" Ångström\\\\ 𝄞 ","email":"Zoë.Upper@Example.COM "}',
    ],
    [
      'updateUser with a string id',
      () => updateUser(TOKEN, 'u-12', 'A', 'a@b.c'),
      'PUT',
      [ACCEPT, ['authorization', `Bearer ${TOKEN}`], JSON_TYPE],
      '{"id":"u-12","name":"A","email":"a@b.c"}',
    ],
    [
      'deleteUser',
      () => deleteUser(TOKEN, 12),
      'DELETE',
      [ACCEPT, ['authorization', `Bearer ${TOKEN}`], JSON_TYPE],
      '{"id":12}',
    ],
  ])('%s', async (operation, call, method, headers, body) => {
    server.respond({ body: '{"success":true}' });
    await call();
    expect(server.requests).toHaveLength(1);
    const [request] = server.requests;
    const endpoint = operation.split(' ')[0];
    const path = { login: 'login.php', register: 'register.php' }[endpoint] ?? 'users.php';
    expect(request.method).toBe(method);
    expect(request.path).toBe(`/api/${path}`);
    expect(clientHeaders(request.rawHeaders)).toEqual(headers);
    expect(request.body.equals(Buffer.from(body, 'utf8'))).toBe(true);
  });

  it('builds the bearer header from whatever token text it is given', async () => {
    server.respond({ body: '{"success":true}' });
    await fetchUsers(null);
    expect(server.requests[0].headers.authorization).toBe('Bearer null');
  });

  it('sends no cookies and no anti-forgery header', async () => {
    document.cookie = 'XSRF-TOKEN=secret; path=/';
    try {
      server.respond({ body: '{"success":true}' });
      await deleteUser(TOKEN, 1);
      expect(server.requests[0].headers).not.toHaveProperty('cookie');
      expect(server.requests[0].headers).not.toHaveProperty('x-xsrf-token');
    } finally {
      document.cookie = 'XSRF-TOKEN=; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT';
    }
  });
});

const OPERATIONS = {
  login: () => login('a@b.c', 'secret'),
  register: () => register('A', 'a@b.c', 'secret'),
  fetchUsers: () => fetchUsers(TOKEN),
  updateUser: () => updateUser(TOKEN, 1, 'A', 'a@b.c'),
  deleteUser: () => deleteUser(TOKEN, 1),
};
const ALL = Object.keys(OPERATIONS);

const json = (value, status = 200) => ({ status, body: JSON.stringify(value) });
const refusal = (message) => (message ? { kind: 'refusal', message } : { kind: 'refusal' });
const failure = (status, message) => ({
  kind: 'failure',
  ...(message ? { message } : {}),
  ...(status ? { status } : {}),
});
const HTML_PAGE = '<!DOCTYPE html><html><body><h1>500 Internal Server Error</h1></body></html>';

describe('reading the answer', () => {
  // One situation a row: the operations it is tried on, the scripted answer, the outcome.
  // prettier-ignore
  const situations = [
    // 2xx answers
    ['success false with a message', ALL, json({ success: false, message: 'Wrong password' }), refusal('Wrong password')],
    ['success false without a message', ALL, json({ success: false }), refusal()],
    ['success absent', ALL, json({ message: 'Nope' }), refusal('Nope')],
    ['success null', ['login'], json({ success: null }), refusal()],
    ['success 0', ['register'], json({ success: 0, message: 'zero' }), refusal('zero')],
    ['success ""', ['updateUser'], json({ success: '' }), refusal()],
    ['success 1', ['register'], json({ success: 1 }), { kind: 'success' }],
    ['success "yes"', ['deleteUser'], json({ success: 'yes' }), { kind: 'success' }],
    ['success "false" (a non-empty string)', ['updateUser'], json({ success: 'false' }), { kind: 'success' }],
    ['an empty message', ['login'], json({ success: false, message: '' }), refusal()],
    ['a message that is not text', ['login'], json({ success: false, message: 42 }), refusal()],
    ['an object message', ['fetchUsers'], json({ success: false, message: { text: 'x' } }), refusal()],
    ['a stray line before the JSON', ['login'], { body: 'Notice: x\n{"success":true,"message":"m"}' }, refusal()],
    ['a byte-order mark before the JSON', ['register'], { body: '\uFEFF{"success":true}' }, { kind: 'success' }],
    ['white space around the JSON', ['register'], { body: '\r\n  {"success":true} \n' }, { kind: 'success' }],
    ['a JSON body declared as HTML', ['register'], { headers: { 'Content-Type': 'text/html' }, body: '{"success":true}' }, { kind: 'success' }],
    ['an empty body', ALL, { body: '' }, refusal()],
    ['204 No Content', ['deleteUser'], { status: 204 }, refusal()],
    ['an HTML page', ['fetchUsers'], { body: HTML_PAGE }, refusal()],
    ['a JSON number', ['login'], { body: '1' }, refusal()],
    ['a JSON string', ['login'], { body: '"{\\"success\\":true}"' }, refusal()],
    ['a JSON array', ['fetchUsers'], json([{ success: true, message: 'm' }]), refusal()],
    ['the JSON null', ALL, { body: 'null' }, failure()],
    ['the JSON null with white space', ['login'], { status: 201, body: ' null\n' }, failure()],
    // error statuses
    ['an error with a JSON message', ALL, json({ success: false, message: 'Email already exists' }, 409), failure(409, 'Email already exists')],
    ['an error with a JSON message and success true', ['login'], json({ success: true, message: 'odd' }, 500), failure(500, 'odd')],
    ['an error with an HTML page', ALL, { status: 500, body: HTML_PAGE }, failure(500)],
    ['an error with JSON without a message', ALL, json({ success: false }, 422), failure(422)],
    ['an error with an empty message', ['register'], json({ message: '' }, 400), failure(400)],
    ['an error with an empty body', ['updateUser'], { status: 404 }, failure(404)],
    ['an error with the JSON null', ['deleteUser'], { status: 503, body: 'null' }, failure(503)],
    ['401 with cross-origin permission', ['fetchUsers'], json({ success: false, message: 'Invalid token' }, 401), failure(401, 'Invalid token')],
    ['401 without cross-origin permission', ['fetchUsers'], { ...json({ message: 'Invalid token' }, 401), cors: false }, failure()],
    ['200 without cross-origin permission', ['login'], { ...json({ success: true }), cors: false }, failure()],
  ];
  const cases = situations.flatMap(([situation, operations, response, outcome]) =>
    operations.map((operation) => [operation, situation, response, outcome]),
  );

  it.each(cases)('%s: %s', async (operation, _situation, response, outcome) => {
    server.respond(response);
    await expect(OPERATIONS[operation]()).resolves.toStrictEqual(outcome);
  });

  it.each(ALL)('%s: no answer from the service', async (operation) => {
    target.baseUrl = await unreachableBaseUrl();
    await expect(OPERATIONS[operation]()).resolves.toStrictEqual(failure());
  });
});

describe('success payloads', () => {
  const USER = { id: 3, name: 'Zoë', email: 'z@x.y', created_at: '2024-05-06 07:08:09' };

  it.each([
    ['login', { success: true, token: 't', user: USER, extra: 1 }, { token: 't', user: USER }],
    ['login', { success: true, token: '', user: null }, { token: '', user: null }],
    ['login', { success: true }, {}],
    ['login', { success: true, user: USER }, { user: USER }],
    [
      'fetchUsers',
      { success: true, users: [USER, { ...USER, id: 'x4' }] },
      { users: [USER, { ...USER, id: 'x4' }] },
    ],
    ['fetchUsers', { success: true, users: [] }, { users: [] }],
    ['fetchUsers', { success: true }, {}],
    ['register', { success: true, token: 't', users: [] }, {}],
    ['updateUser', { success: true, user: USER }, {}],
    ['deleteUser', { success: true, message: 'Deleted' }, {}],
  ])('%s hands on %j as %j', async (operation, body, payload) => {
    server.respond(json(body));
    await expect(OPERATIONS[operation]()).resolves.toStrictEqual({ kind: 'success', ...payload });
  });
});

describe('hostile answers', () => {
  const deep = (depth, leaf) => '{"a":'.repeat(depth) + leaf + '}'.repeat(depth);
  const bodies = [
    ['a 4 MB message', JSON.stringify({ success: false, message: 'x'.repeat(4 * 1024 * 1024) })],
    ['a 4 MB non-JSON body', '<'.repeat(4 * 1024 * 1024)],
    ['deeply nested arrays', '['.repeat(200000) + ']'.repeat(200000)],
    ['a deeply nested success', `{"success":${deep(100000, 'true')}}`],
    ['a deeply nested message', `{"success":false,"message":${deep(100000, '"m"')}}`],
    ['users as text', '{"success":true,"users":"everyone","user":5,"token":{"t":1}}'],
    ['users as an object', '{"success":true,"users":{"0":{"id":1}},"message":["m"]}'],
    ['invalid UTF-8', Buffer.from([0x7b, 0xff, 0xfe, 0x22, 0x7d])],
    ['a truncated object', '{"success":true,"users":[{"id":1'],
    ['a prototype key', '{"__proto__":{"success":true},"constructor":1}'],
  ];
  const cases = ALL.flatMap((operation) =>
    bodies.flatMap(([label, body]) => [
      [operation, label, 200, body],
      [operation, label, 500, body],
    ]),
  );

  it.each(cases)(
    '%s: %s with status %i ends in an outcome',
    async (operation, _label, status, body) => {
      server.respond({ status, body });
      const outcome = await OPERATIONS[operation]();
      expect(['success', 'refusal', 'failure']).toContain(outcome.kind);
      if ('message' in outcome) {
        expect(typeof outcome.message).toBe('string');
        expect(outcome.message).not.toBe('');
      }
      if (status === 500) expect(outcome).toMatchObject({ kind: 'failure', status: 500 });
    },
  );

  it('ends in a failure when the token cannot be sent as a header', async () => {
    await expect(fetchUsers('line\nbreak')).resolves.toStrictEqual(failure());
    expect(server.requests).toHaveLength(0);
  });
});
