// Files dragged onto the window go to the host, never to the page.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { buildDir, path, waitFor, withApp } from './lib/app.mjs';

const dragSource = join(buildDir, 'tests/desktop/drag_source');

function windowExists(title) {
  try {
    execFileSync('xwininfo', ['-name', title], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

// Presses on the source window, drags across to the middle of the program's window and lets go.
function dragFromSourceToProgram() {
  execFileSync('xdotool', [
    ...['mousemove', '900', '50', 'mousedown', '1'],
    ...['sleep', '0.2', 'mousemove', '880', '60', 'sleep', '0.2', 'mousemove', '700', '200'],
    ...['sleep', '0.2', 'mousemove', '400', '300', 'sleep', '0.3', 'mousemove', '410', '310'],
    ...['sleep', '0.5', 'mouseup', '1'],
  ]);
}

describe('file drops', () => {
  it('reports dropped files as window events and keeps them from the page', () =>
    withApp(async (session) => {
      await waitFor(async () => (await path(session)) === '/login', 'the /login route');
      await session.executeAsync(`
        const done = arguments[arguments.length - 1];
        window.__events = [];
        window.__pageDrops = 0;
        for (const type of ['dragenter', 'dragover', 'drop']) {
          document.addEventListener(type, () => window.__pageDrops++, true);
        }
        const ipc = window.__TOLVEX_IPC__;
        Promise.all(['tolvex://file-drop-hover', 'tolvex://file-drop'].map((event) => {
          const handler = ipc.transformCallback((e) => window.__events.push(e), false);
          return ipc.invoke('tolvex', { __tolvexModule: 'Event', message: { cmd: 'listen', event, handler } });
        })).then(() => done(), (e) => done(String(e)));`);

      const source = spawn(dragSource, ['850', '0', 'file:///tmp/tolvex%20drop.txt'], {
        stdio: 'ignore',
      });
      try {
        await waitFor(() => windowExists('drag-source'), 'the drag source window');
        dragFromSourceToProgram();
        const events = await waitFor(async () => {
          const received = await session.execute('return window.__events');
          return received.some((e) => e.event === 'tolvex://file-drop') && received;
        }, 'the drop event');
        const byName = Object.fromEntries(events.map((e) => [e.event, e.payload]));
        assert.deepEqual(byName['tolvex://file-drop'], { paths: ['/tmp/tolvex drop.txt'] });
        assert.deepEqual(byName['tolvex://file-drop-hover'], { paths: ['/tmp/tolvex drop.txt'] });
        assert.equal(await session.execute('return window.__pageDrops'), 0);
        assert.equal(await path(session), '/login');
      } finally {
        source.kill();
      }
    }));
});
