// Starts the real Tolvex test build under WebKitWebDriver, one data folder per app, so a
// flow can close the program and start it again on the same profile.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Session } from './webdriver.mjs';

export const buildDir =
  process.env.TOLVEX_BUILD_DIR ?? join(import.meta.dirname, '../../../build-test');
export const hostBinary = join(buildDir, 'host/tolvex-e2e');
export const origin = 'tolvex://localhost';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Polls `probe` until it returns a truthy value; fails with `what` after `timeoutMs`.
export async function waitFor(probe, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
    }
    await sleep(100);
  }
}

// One data folder and one WebKitWebDriver; `start` launches the program on them.
export class AppProfile {
  constructor() {
    if (!existsSync(hostBinary))
      throw new Error(`${hostBinary} is missing: build with -DTOLVEX_BUILD_E2E_HOST=ON`);
    this.home = mkdtempSync(join(tmpdir(), 'tolvex-e2e-'));
    for (const folder of ['data', 'cache', 'config']) mkdirSync(join(this.home, folder));
    this.driver = null;
    this.session = null;
  }

  get dataFolder() {
    return join(this.home, 'data', 'org.tolvex.Tolvex');
  }

  async #startDriver() {
    const port = await freePort();
    this.driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: {
        ...process.env,
        XDG_DATA_HOME: join(this.home, 'data'),
        XDG_CACHE_HOME: join(this.home, 'cache'),
        XDG_CONFIG_HOME: join(this.home, 'config'),
        MESA_SHADER_CACHE_DISABLE: 'true',
      },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    this.driverUrl = `http://127.0.0.1:${port}`;
    await waitFor(
      async () => (await (await fetch(`${this.driverUrl}/status`)).json()).value?.ready,
      'WebKitWebDriver',
    );
  }

  // Starts the program and waits until the front end has mounted its first screen.
  async start() {
    if (!this.driver) await this.#startDriver();
    this.session = await Session.create(this.driverUrl, {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: hostBinary, args: [] } },
    });
    await waitFor(
      () => this.session.execute('return document.readyState === "complete"'),
      'the page',
    );
    return this.session;
  }

  // Closes the program through its window, as a user would.
  async stop() {
    if (!this.session) return;
    await this.session.delete().catch(() => {});
    this.session = null;
  }

  async restart() {
    await this.stop();
    return this.start();
  }

  async dispose() {
    await this.stop();
    if (this.driver) {
      this.driver.kill();
      await new Promise((resolve) => this.driver.once('exit', resolve));
    }
    // The engine's helper processes may still be writing into the profile as they exit.
    rmSync(this.home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}

// Runs `flow` with a started program on a fresh profile and always cleans up.
export async function withApp(flow) {
  const profile = new AppProfile();
  try {
    const session = await profile.start();
    await flow(session, profile);
  } finally {
    await profile.dispose();
  }
}

export function path(session) {
  return session.url().then((url) => url.slice(origin.length) || '/');
}

export async function textOf(session, css) {
  return (await session.find(css)).text();
}

export async function bodyText(session) {
  return textOf(session, 'body');
}
