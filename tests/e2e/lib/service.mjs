// Runs the reference account service for a test, on the port the test build's front end
// was built against, with a throwaway database.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildDir, waitFor } from './app.mjs';

export const servicePort = Number(process.env.TOLVEX_TEST_SERVICE_PORT ?? 8797);
export const serviceUrl = `http://127.0.0.1:${servicePort}/api`;
const serviceBinary = join(buildDir, 'account-service/tolvex-accounts');

export class AccountService {
  // options: tokenLifetime ("500ms", "2s", ...), seedUsers (count)
  static async start({ tokenLifetime, seedUsers } = {}) {
    const service = new AccountService();
    const args = [
      '--listen',
      `127.0.0.1:${servicePort}`,
      '--database',
      join(service.dir, 'accounts.db'),
    ];
    args.push('--insecure-fast-hashing');
    if (tokenLifetime) args.push('--token-lifetime', tokenLifetime);
    if (seedUsers) args.push('--seed-users', String(seedUsers));
    service.process = spawn(serviceBinary, args, { stdio: ['ignore', 'pipe', 'ignore'] });
    let output = '';
    service.process.stdout.on('data', (chunk) => (output += chunk));
    const exited = new Promise((resolve) => service.process.once('exit', resolve));
    service.exited = exited;
    await waitFor(() => output.includes('listening on'), 'the account service to listen', 30000);
    return service;
  }

  constructor() {
    this.dir = mkdtempSync(join(tmpdir(), 'tolvex-service-'));
  }

  async call(method, endpoint, { body, token } = {}) {
    const headers = { Accept: 'application/json' };
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (token) headers.Authorization = `Bearer ${token}`;
    const response = await fetch(`${serviceUrl}/${endpoint}`, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: response.status, body: await response.json() };
  }

  async register(name, email, password) {
    const { body } = await this.call('POST', 'register.php', { body: { name, email, password } });
    if (!body.success) throw new Error(`register ${email}: ${body.message}`);
  }

  async login(email, password) {
    const { body } = await this.call('POST', 'login.php', { body: { email, password } });
    if (!body.success) throw new Error(`login ${email}: ${body.message}`);
    return body;
  }

  async users(token) {
    return (await this.call('GET', 'users.php', { token })).body.users;
  }

  async stop() {
    if (this.process.exitCode === null) {
      this.process.kill('SIGTERM');
      await this.exited;
    }
    rmSync(this.dir, { recursive: true, force: true });
  }
}

// Runs `flow` with a started service and always stops it.
export async function withService(options, flow) {
  const service = await AccountService.start(options);
  try {
    await flow(service);
  } finally {
    await service.stop();
  }
}
