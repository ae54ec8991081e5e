// The host opens its window and serves the embedded front end.
import assert from 'node:assert/strict';
import { statSync } from 'node:fs';
import { describe, it } from 'node:test';
import { bodyText, origin, path, waitFor, withApp } from './lib/app.mjs';

describe('host window and bundle', () => {
  it('opens on the page at the origin root, which routes to the login view', () =>
    withApp(async (session) => {
      await waitFor(async () => (await path(session)) === '/login', 'the /login route');
      assert.equal(await session.execute('return document.title'), 'Tolvex');
      assert.equal(await session.execute('return location.origin'), origin);
      await waitFor(async () => /Login/.test(await bodyText(session)), 'the login view');
    }));

  it('serves the page again on a reload of a client route', () =>
    withApp(async (session) => {
      await waitFor(async () => (await path(session)) === '/login', 'the /login route');
      await session.refresh();
      await waitFor(
        async () => /Login/.test(await bodyText(session)),
        'the login view after a reload',
      );
      assert.equal(await path(session), '/login');

      await session.execute('localStorage.setItem("authToken", "t")');
      await session.navigate(`${origin}/dashboard`);
      await waitFor(async () => /Dashboard/.test(await bodyText(session)), 'the dashboard view');
      assert.equal(await path(session), '/dashboard');
    }));

  it('keeps web storage across a restart on the same data folder', () =>
    withApp(async (session, profile) => {
      await session.execute('localStorage.setItem("probe", "kept")');
      // Storage writes are batched; give the engine time to write them before closing.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const restarted = await profile.restart();
      assert.equal(await restarted.execute('return localStorage.getItem("probe")'), 'kept');
      assert.equal(
        statSync(profile.dataFolder).mode & 0o777,
        0o700,
        'the profile is private to the user',
      );
    }));

  it('opens 800x600 and cannot be made smaller than 400x300', () =>
    withApp(async (session) => {
      const inner = () => session.execute('return [window.innerWidth, window.innerHeight]');
      assert.deepEqual(await inner(), [800, 600]);
      await session.setWindowRect({ width: 200, height: 100 });
      await waitFor(async () => (await inner())[0] === 400, 'the resize to settle');
      assert.deepEqual(await inner(), [400, 300]);
    }));
});
