// The host commands a page reaches through the bridge, in the real program.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { waitFor, withApp } from './lib/app.mjs';

const settle = `
  const done = arguments[arguments.length - 1];
  const describe = (error) => (error instanceof Error ? { error: error.message } : { error });
`;

// Runs the bridge's invoke in the page and returns { value } or { error }.
function invoke(session, cmd, args = null) {
  return session.executeAsync(
    `${settle}
    window.__TOLVEX_IPC__.invoke(arguments[0], arguments[1]).then((value) => done({ value }), (e) => done(describe(e)));`,
    cmd,
    args,
  );
}

const module = (name, message) => ({ __tolvexModule: name, message });

describe('host commands through the bridge', () => {
  it('answers and refuses module commands with their fixed texts', () =>
    withApp(async (session) => {
      const cases = [
        [['tolvex', module('App', { cmd: 'getAppVersion' })], { value: '1.0.0' }],
        [
          ['tolvex', module('Notification', { cmd: 'requestNotificationPermission' })],
          { value: 'denied' },
        ],
        [
          ['tolvex', module('Window', { cmd: 'manage', data: { cmd: { type: 'title' } } })],
          { value: 'Tolvex' },
        ],
        [
          ['tolvex', module('Window', { cmd: 'manage', data: { cmd: { type: 'innerSize' } } })],
          { value: { width: 800, height: 600 } },
        ],
        [
          [
            'tolvex',
            module('Window', { cmd: 'manage', data: { label: 'gone', cmd: { type: 'title' } } }),
          ],
          { error: 'webview not found: invalid label or it was closed' },
        ],
        [
          ['tolvex', module('Fs', { cmd: 'readTextFile' })],
          {
            error:
              'The `Fs` module is not enabled. You must enable one of its APIs in the allowlist.',
          },
        ],
        [
          ['tolvex', module('Shell', { cmd: 'open', path: 'file:///etc/passwd' })],
          {
            error:
              'validation error: argument at position 0 does not match the open scope pattern ' +
              '`^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+`',
          },
        ],
        [['plugin:fs|read', {}], { error: 'plugin fs not found' }],
        [['myOwnCommand', { x: 1 }], { error: 'not implemented' }],
        [[42, null], { error: 'Invalid argument type.' }],
      ];
      for (const [[cmd, args], expected] of cases) {
        assert.deepEqual(await invoke(session, cmd, args), expected, JSON.stringify([cmd, args]));
      }
      const show = await invoke(session, 'tolvex', module('App', { cmd: 'show' }));
      assert.match(show.error, /^'app > show' not in the allowlist \(https:\/\/\S+\)$/);
      // The one-message form carries everything in the object.
      assert.deepEqual(
        await invoke(session, { cmd: 'tolvex', ...module('App', { cmd: 'getAppName' }) }),
        {
          value: 'Tolvex',
        },
      );
      assert.deepEqual(await session.execute('return window.__TOLVEX_WINDOWS__'), {
        labels: ['main'],
        current: 'main',
      });

      const client = (await invoke(session, 'tolvex', module('Http', { cmd: 'createClient' })))
        .value;
      assert.equal(typeof client, 'number');
      const request = { method: 'GET', url: 'https://evil.example/steal' };
      assert.deepEqual(
        await invoke(
          session,
          'tolvex',
          module('Http', { cmd: 'httpRequest', client, options: request }),
        ),
        {
          error: 'url not allowed on the configured scope: https://evil.example/steal',
        },
      );
    }));

  it('delivers an emitted event to a listener of the page', () =>
    withApp(async (session) => {
      const received = await session.executeAsync(`${settle}
        const ipc = window.__TOLVEX_IPC__;
        const handler = ipc.transformCallback((event) => done({ event }), false);
        ipc.invoke('tolvex', { __tolvexModule: 'Event', message: { cmd: 'listen', event: 'greeting', handler } })
          .then(() => ipc.invoke('tolvex', {
            __tolvexModule: 'Event',
            message: { cmd: 'emit', event: 'greeting', windowLabel: 'main', payload: { text: 'hello' } },
          }))
          .catch((e) => done(describe(e)));`);
      assert.deepEqual(received, {
        event: { event: 'greeting', windowLabel: 'main', payload: { text: 'hello' } },
      });

      const refused = await invoke(
        session,
        'tolvex',
        module('Event', { cmd: 'emit', event: 'no spaces' }),
      );
      assert.equal(
        refused.error,
        'Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.',
      );
    }));

  it('never answers a message posted without the invoke key, and keeps the key from page hooks', () =>
    withApp(async (session) => {
      const outcome = await session.executeAsync(`${settle}
        const ipc = window.__TOLVEX_IPC__;
        let keylessAnswered = false;
        const mark = () => { keylessAnswered = true; };
        const bare = { __tolvexModule: 'App', message: { cmd: 'getAppVersion' } };
        for (const key of [undefined, 'guessed']) {
          window.webkit.messageHandlers.tolvexBridge.postMessage(JSON.stringify({
            cmd: 'tolvex', ...bare, __tolvexInvokeKey: key,
            callback: ipc.transformCallback(mark, true), error: ipc.transformCallback(mark, true),
          }));
        }
        // A page hook sees every object the bridge serialises.
        const seen = [];
        Object.defineProperty(Object.prototype, 'toJSON', {
          configurable: true,
          value() { seen.push(...Object.keys(this), ...Object.values(this).filter((v) => typeof v === 'string')); return this; },
        });
        // Messages are answered in the order they arrive: once this one is, the others never will be.
        ipc.invoke('tolvex', bare).then((value) => {
          delete Object.prototype.toJSON;
          done({ value, keylessAnswered, seen });
        }, (e) => done(describe(e)));`);
      assert.equal(outcome.value, '1.0.0');
      assert.equal(outcome.keylessAnswered, false);
      assert.ok(outcome.seen.includes('__tolvexModule'), 'the hook ran');
      assert.ok(!outcome.seen.includes('__tolvexInvokeKey'), 'the hook never saw the key member');
      assert.ok(
        !outcome.seen.some((value) => /^[0-9a-f]{32}$/.test(value)),
        'the hook never saw the key',
      );
    }));

  it('refuses every command to a page outside the app-local origin', () =>
    withApp(async (session) => {
      const page = 'data:text/html,<p>elsewhere</p>';
      await session.navigate(page);
      await waitFor(
        async () => (await session.execute('return location.protocol')) === 'data:',
        'the data: page',
      );
      const answer = await invoke(session, 'tolvex', module('App', { cmd: 'getAppVersion' }));
      assert.match(
        answer.error ?? JSON.stringify(answer),
        /^Scope not defined for URL `data:text\/html,/,
      );
    }));
});
