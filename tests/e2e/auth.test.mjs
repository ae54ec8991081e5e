// Registration, sign-in, the dashboard and sign-out in the real program, against the
// reference account service.
import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { describe, it } from 'node:test';
import { bodyText, path, waitFor, withApp } from './lib/app.mjs';
import { servicePort, withService } from './lib/service.mjs';
import { Element } from './lib/webdriver.mjs';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const ENTER = '\uE007';
const CONTROL = '\uE009';
const NO_KEY = '\uE000';
const BACKSPACE = '\uE003';
const ADA = { name: 'Ada Lovelace', email: 'ada@example.com', password: 'analytical1' };

// Counts the requests the page sends and, while `hold` is set, keeps them back until
// released, so a second click is sure to land while the first request is in flight.
// Also notes when each request was sent and when each history entry was pushed.
const PROBES = `
  const probes = (window.__probes = { sent: [], held: [], hold: false, pushed: [] });
  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function (...args) {
    probes.sent.push(performance.now());
    if (probes.hold) probes.held.push(() => send.apply(this, args));
    else send.apply(this, args);
  };
  const pushState = history.pushState;
  history.pushState = function (...args) {
    probes.pushed.push([args[2], performance.now()]);
    return pushState.apply(this, args);
  };
`;

const probes = (session) => session.execute('return window.__probes');
const requestCount = async (session) => (await probes(session)).sent.length;

function holdRequests(session) {
  return session.execute('window.__probes.hold = true');
}

function releaseRequests(session) {
  return session.execute(
    'const p = window.__probes; p.hold = false; p.held.splice(0).forEach((go) => go());',
  );
}

async function button(session, text) {
  const value = await session.command('POST', '/element', {
    using: 'xpath',
    value: `//button[normalize-space()=${JSON.stringify(text)}]`,
  });
  return new Element(session, value[ELEMENT_KEY]);
}

async function typeInto(session, css, text) {
  await (await session.find(css)).type(text);
}

// As a user clears a field: select all, then delete. WebDriver's own clear sends no
// input event, so the view would never hear of it.
async function clearField(session, css) {
  await (await session.find(css)).type(`${CONTROL}a${NO_KEY}${BACKSPACE}`);
}

function alertText(session, kind) {
  const css = kind === 'error' ? 'div.bg-red-100' : 'div.bg-green-100';
  return session.execute(
    `return document.querySelector(${JSON.stringify(css)})?.textContent ?? null`,
  );
}

function submitButton(session) {
  return session.execute(
    'const b = document.querySelector("button[type=submit]"); return [b.textContent, b.disabled];',
  );
}

async function doubleClick(session, css) {
  const target = await session.find(css);
  const click = [
    { type: 'pointerDown', button: 0 },
    { type: 'pointerUp', button: 0 },
  ];
  await session.command('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: { [ELEMENT_KEY]: target.id }, x: 0, y: 0 },
          ...click,
          ...click,
        ],
      },
    ],
  });
}

async function atPath(session, expected) {
  await waitFor(async () => (await path(session)) === expected, `the ${expected} route`);
}

async function shows(session, ...texts) {
  await waitFor(
    async () => {
      const body = await bodyText(session);
      return texts.every((text) => body.includes(text));
    },
    `a page showing ${texts.join(', ')}`,
  );
}

const greeting = [`Name: ${ADA.name}`, `Email: ${ADA.email}`];

// What the engine does with a form it refuses: focus goes to the first failing field.
function validity(session, id) {
  return session.execute(
    `const f = document.getElementById(${JSON.stringify(id)});
     return { focused: document.activeElement === f, ...Object.fromEntries(
       ['valueMissing', 'typeMismatch', 'tooShort'].map((k) => [k, f.validity[k]])) };`,
  );
}

function portIsClosed(port) {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      resolve(false);
    });
    socket.once('error', () => resolve(true));
  });
}

describe('sign-up, sign-in and sign-out', () => {
  it('registers after the engine and the view have checked the form, then moves to the login view about 2 s later', () =>
    withService({}, (service) =>
      withApp(async (session) => {
        await atPath(session, '/login');
        await session.execute(PROBES);

        // The engine stops an empty or malformed login form before the handler.
        await (await session.find('button[type=submit]')).click();
        assert.deepEqual(await validity(session, 'email'), {
          focused: true,
          valueMissing: true,
          typeMismatch: false,
          tooShort: false,
        });
        await typeInto(session, '#email', 'ada.example.com');
        await typeInto(session, '#password', `whatever${ENTER}`);
        assert.equal((await validity(session, 'email')).typeMismatch, true);
        assert.equal(await requestCount(session), 0);
        assert.equal(await alertText(session, 'error'), null);

        await (await session.find('a[href="/register"]')).click();
        await atPath(session, '/register');
        await typeInto(session, '#name', ADA.name);
        await typeInto(session, '#email', ADA.email);

        // A typed password shorter than 6 is the engine's to refuse; a mismatch is the view's.
        await typeInto(session, '#password', 'short');
        await typeInto(session, '#confirmPassword', `short${ENTER}`);
        assert.equal((await validity(session, 'password')).tooShort, true);
        assert.equal(await alertText(session, 'error'), null);
        await clearField(session, '#password');
        await clearField(session, '#confirmPassword');
        await typeInto(session, '#password', ADA.password);
        await typeInto(session, '#confirmPassword', `${ADA.password.toUpperCase()}${ENTER}`);
        assert.equal(await alertText(session, 'error'), 'Passwords do not match');
        assert.equal(await requestCount(session), 0);

        await clearField(session, '#confirmPassword');
        assert.equal(await alertText(session, 'error'), null);
        await typeInto(session, '#confirmPassword', ADA.password);
        await (await session.find('button[type=submit]')).click();
        await waitFor(
          async () =>
            (await alertText(session, 'success')) ===
            'Registration successful! Redirecting to login...',
          'the success alert',
        );
        assert.equal(await requestCount(session), 1);

        await atPath(session, '/login');
        await shows(session, "Don't have an account?");
        const { sent, pushed } = await probes(session);
        const [, movedAt] = pushed.find(([url]) => url === '/login');
        assert.ok(movedAt - sent[0] >= 1990, `moved ${movedAt - sent[0]} ms after the request`);
        assert.equal(await (await session.find('#email')).property('value'), '');

        // The account exists, with the password as typed.
        const { user } = await service.login(ADA.email, ADA.password);
        assert.deepEqual([user.name, user.email], [ADA.name, ADA.email]);
      }),
    ));

  it('signs in once per double click, shows refusals, resumes after a restart and signs out for good', () =>
    withService({}, (service) =>
      withApp(async (session, profile) => {
        await service.register(ADA.name, ADA.email, ADA.password);
        const refusal = await service.call('POST', 'login.php', {
          body: { email: ADA.email, password: 'wrong-password' },
        });
        assert.ok(refusal.body.message, 'the service explains a wrong password');

        await atPath(session, '/login');
        await session.execute(PROBES);
        await typeInto(session, '#email', ADA.email);
        await typeInto(session, '#password', 'wrong-password');
        await holdRequests(session);
        await doubleClick(session, 'button[type=submit]');
        assert.deepEqual(await submitButton(session), ['Logging in...', true]);
        assert.equal(await requestCount(session), 1);
        await releaseRequests(session);

        await waitFor(
          async () => (await alertText(session, 'error')) === refusal.body.message,
          "the service's message",
        );
        assert.deepEqual(await submitButton(session), ['Login', false]);
        assert.equal(await (await session.find('#password')).property('value'), 'wrong-password');
        await typeInto(session, '#password', 'x');
        assert.equal(await alertText(session, 'error'), null);

        await clearField(session, '#password');
        await typeInto(session, '#password', `${ADA.password}${ENTER}`);
        await atPath(session, '/dashboard');
        await shows(session, ...greeting);
        assert.equal(await requestCount(session), 2);
        // The flag and the navigation land together: one history entry, no redirect.
        assert.deepEqual(
          (await probes(session)).pushed.map(([url]) => url),
          ['/dashboard'],
        );
        const stored = await session.execute(
          'return [localStorage.getItem("authToken"), JSON.parse(localStorage.getItem("user"))]',
        );
        assert.ok(stored[0]);
        assert.deepEqual([stored[1].name, stored[1].email], [ADA.name, ADA.email]);

        // Closing the window keeps the session; the next start goes straight to it.
        let restarted = await profile.restart();
        await atPath(restarted, '/dashboard');
        await shows(restarted, ...greeting);

        await (await button(restarted, 'Logout')).click();
        await atPath(restarted, '/login');
        assert.deepEqual(
          await restarted.execute(
            'return [localStorage.getItem("authToken"), localStorage.getItem("user")]',
          ),
          [null, null],
        );

        restarted = await profile.restart();
        await atPath(restarted, '/login');
        await shows(restarted, "Don't have an account?");
      }),
    ));

  it('tells the user when the service cannot be reached', () =>
    withApp(async (session) => {
      assert.ok(await portIsClosed(servicePort), `nothing may listen on port ${servicePort}`);
      await atPath(session, '/login');
      await typeInto(session, '#email', ADA.email);
      await typeInto(session, '#password', ADA.password);
      await (await session.find('button[type=submit]')).click();
      await waitFor(
        async () => (await alertText(session, 'error')) === 'An error occurred. Please try again.',
        'the request failure text',
      );
      assert.deepEqual(await submitButton(session), ['Login', false]);
      assert.equal(await path(session), '/login');
    }));
});
