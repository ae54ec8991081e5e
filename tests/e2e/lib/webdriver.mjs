// A small W3C WebDriver client over fetch: just the commands the end-to-end tests use.

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(command, value) {
    super(`${command}: ${value?.error ?? 'error'}: ${value?.message ?? JSON.stringify(value)}`);
    this.code = value?.error;
  }
}

async function call(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) throw new WebDriverError(`${method} ${path}`, json.value);
  return json.value;
}

export class Element {
  constructor(session, id) {
    this.session = session;
    this.id = id;
  }
  #path(suffix) {
    return `/element/${this.id}${suffix}`;
  }
  click() {
    return this.session.command('POST', this.#path('/click'), {});
  }
  type(text) {
    return this.session.command('POST', this.#path('/value'), { text });
  }
  clear() {
    return this.session.command('POST', this.#path('/clear'), {});
  }
  text() {
    return this.session.command('GET', this.#path('/text'));
  }
  property(name) {
    return this.session.command('GET', this.#path(`/property/${name}`));
  }
}

export class Session {
  static async create(driverUrl, capabilities) {
    const value = await call(driverUrl, 'POST', '/session', { capabilities });
    return new Session(driverUrl, value.sessionId);
  }

  constructor(driverUrl, id) {
    this.base = `${driverUrl}/session/${id}`;
  }

  command(method, path, body) {
    return call(this.base, method, path, body);
  }

  navigate(url) {
    return this.command('POST', '/url', { url });
  }
  url() {
    return this.command('GET', '/url');
  }
  refresh() {
    return this.command('POST', '/refresh', {});
  }
  back() {
    return this.command('POST', '/back', {});
  }
  execute(script, ...args) {
    return this.command('POST', '/execute/sync', { script, args });
  }
  executeAsync(script, ...args) {
    return this.command('POST', '/execute/async', { script, args });
  }
  async find(css) {
    const value = await this.command('POST', '/element', { using: 'css selector', value: css });
    return new Element(this, value[ELEMENT_KEY]);
  }
  async findAll(css) {
    const values = await this.command('POST', '/elements', { using: 'css selector', value: css });
    return values.map((value) => new Element(this, value[ELEMENT_KEY]));
  }
  windowRect() {
    return this.command('GET', '/window/rect');
  }
  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }
  alertText() {
    return this.command('GET', '/alert/text');
  }
  acceptAlert() {
    return this.command('POST', '/alert/accept', {});
  }
  dismissAlert() {
    return this.command('POST', '/alert/dismiss', {});
  }
  delete() {
    return call(this.base, 'DELETE', '');
  }
}
