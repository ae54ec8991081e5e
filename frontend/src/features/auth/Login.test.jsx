// The view runs inside the real App and route table, so sign-in is checked
// for what the user gets: the stored session, the view shown and the history.
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import App from '../../app/App.jsx';
import { login } from '../../lib/accountService.js';
import { errorAlert } from '../../theme/index.js';

vi.mock('../../lib/accountService.js', async (importOriginal) => ({
  ...(await importOriginal()),
  login: vi.fn(),
}));
vi.mock('../users/ManageUsers.jsx', () => ({ default: () => <h1>ManageUsers</h1> }));

const GENERIC = 'An error occurred. Please try again.';
const USER = { id: 4, name: 'Zoë <b>Ång</b>', email: 'zoe@example.com', created_at: '2024-01-02' };

let pushState;

function startAtLogin() {
  window.history.replaceState(null, '', '/login');
  pushState = vi.spyOn(window.history, 'pushState');
  const view = render(<App />);
  return { ...view, user: userEvent.setup() };
}

const pushedPaths = () => pushState.mock.calls.map(([, , url]) => url);
const email = () => screen.getByLabelText('Email');
const password = () => screen.getByLabelText('Password');
const submit = () => screen.getByRole('button', { name: /^(Login|Logging in\.\.\.)$/ });
const alertText = (container) =>
  [...container.querySelectorAll('div')].find((el) => el.className === errorAlert)?.textContent ??
  null;

async function fillIn(user, emailText, passwordText) {
  if (emailText) await user.type(email(), emailText);
  if (passwordText) await user.type(password(), passwordText);
}

function deferred() {
  let resolve;
  const promise = new Promise((done) => (resolve = done));
  return { promise, resolve };
}

beforeEach(() => {
  login.mockReset();
  window.history.replaceState(null, '', '/');
});

describe('Login view', () => {
  it('shows the labelled fields, the button and the link in document order', () => {
    const { container } = startAtLogin();
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Login');
    const inputs = [...container.querySelectorAll('input')].map((input) => [
      input.id,
      input.name,
      input.type,
      input.placeholder,
      input.required,
    ]);
    expect(inputs).toEqual([
      ['email', 'email', 'email', 'Enter your email', true],
      ['password', 'password', 'password', 'Enter your password', true],
    ]);
    expect(email().id).toBe('email');
    expect(password().id).toBe('password');
    expect(submit()).toHaveAttribute('type', 'submit');
    expect(submit()).toHaveTextContent(/^Login$/);
    expect(container.querySelector('p')).toHaveTextContent("Don't have an account? Register here");
    expect(screen.getByRole('link', { name: 'Register here' })).toHaveAttribute(
      'href',
      '/register',
    );
    expect(alertText(container)).toBeNull();
  });

  it('stores the session, raises the flag and shows the dashboard with one history entry', async () => {
    login.mockResolvedValue({ kind: 'success', token: 'tok-1', user: USER });
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const { user } = startAtLogin();
    await fillIn(user, 'Mixed.Case@Example.COM', ' Pass Word ');
    await user.click(submit());

    expect(login).toHaveBeenCalledExactlyOnceWith('Mixed.Case@Example.COM', ' Pass Word ');
    expect(setItem.mock.calls.map(([key]) => key)).toEqual(['authToken', 'user']);
    expect(localStorage.getItem('authToken')).toBe('tok-1');
    expect(JSON.parse(localStorage.getItem('user'))).toEqual(USER);
    expect(await screen.findByRole('heading', { name: 'Dashboard' })).toBeInTheDocument();
    expect(screen.getByText(USER.name, { exact: false })).toBeInTheDocument();
    expect(pushedPaths()).toEqual(['/dashboard']);
  });

  it('stores a success without a user record and still signs in', async () => {
    login.mockResolvedValue({ kind: 'success', token: 'tok-2' });
    const { user } = startAtLogin();
    await fillIn(user, 'a@b.c', 'secret');
    await user.click(submit());

    expect(await screen.findByRole('heading', { name: 'Dashboard' })).toBeInTheDocument();
    expect(localStorage.getItem('user')).toBe('undefined');
    expect(screen.queryByText('Name:')).not.toBeInTheDocument();
  });

  // prettier-ignore
  it.each([
    ['a refusal with a message', () => login.mockResolvedValue({ kind: 'refusal', message: 'Invalid email or password' }), 'Invalid email or password'],
    ['a refusal without a message', () => login.mockResolvedValue({ kind: 'refusal' }), 'Login failed'],
    ['a failure with a message', () => login.mockResolvedValue({ kind: 'failure', status: 500, message: 'Database down' }), 'Database down'],
    ['a failure with a status only', () => login.mockResolvedValue({ kind: 'failure', status: 502 }), GENERIC],
    ['a failure without an answer', () => login.mockResolvedValue({ kind: 'failure' }), GENERIC],
    ['a client that rejects', () => login.mockRejectedValue(new Error('boom')), GENERIC],
    ['a success whose storage write is refused', () => {
      login.mockResolvedValue({ kind: 'success', token: 't', user: USER });
      vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
        throw new DOMException('quota', 'QuotaExceededError');
      });
    }, GENERIC],
  ])('%s shows its text and keeps the form', async (_label, arrange, text) => {
    arrange();
    const { container, user } = startAtLogin();
    await fillIn(user, 'a@b.c', 'wrong-pass');
    await user.click(submit());

    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(alertText(container)).toBe(text);
    expect(email()).toHaveValue('a@b.c');
    expect(password()).toHaveValue('wrong-pass');
    expect(submit()).toHaveTextContent(/^Login$/);
    expect(submit()).toBeEnabled();
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Login');
    expect(localStorage.length).toBe(0);
    expect(pushedPaths()).toEqual([]);
  });

  it.each([['Email'], ['Password']])('a keystroke in %s removes the error', async (label) => {
    login.mockResolvedValue({ kind: 'refusal', message: 'Wrong password' });
    const { container, user } = startAtLogin();
    await fillIn(user, 'a@b.c', 'secret');
    await user.click(submit());
    await screen.findByText('Wrong password');

    await user.type(screen.getByLabelText(label), 'x');
    expect(alertText(container)).toBeNull();
  });

  it('is busy while the request is in flight, and sends the values of the moment once', async () => {
    const answer = deferred();
    login.mockReturnValueOnce(answer.promise);
    const { container, user } = startAtLogin();
    await fillIn(user, 'a@b.c', 'secret');
    await user.dblClick(submit());

    expect(submit()).toHaveTextContent(/^Logging in\.\.\.$/);
    expect(submit()).toBeDisabled();
    await user.type(password(), '{Enter}');
    await user.type(email(), 'm');
    expect(email()).toHaveValue('a@b.cm');
    expect(login).toHaveBeenCalledExactlyOnceWith('a@b.c', 'secret');

    answer.resolve({ kind: 'refusal', message: 'Nope' });
    expect(await screen.findByText('Nope')).toBeInTheDocument();
    expect(alertText(container)).toBe('Nope');
    expect(submit()).toBeEnabled();
  });

  it('clears the previous error as soon as it submits again', async () => {
    const second = deferred();
    login.mockResolvedValueOnce({ kind: 'refusal', message: 'First' });
    login.mockReturnValueOnce(second.promise);
    const { container, user } = startAtLogin();
    await fillIn(user, 'a@b.c', 'secret');
    await user.click(submit());
    await screen.findByText('First');

    await user.click(submit());
    expect(alertText(container)).toBeNull();
    second.resolve({ kind: 'refusal', message: 'Second' });
    expect(await screen.findByText('Second')).toBeInTheDocument();
  });

  it('submits on Enter in the password field', async () => {
    login.mockResolvedValue({ kind: 'refusal' });
    const { user } = startAtLogin();
    await fillIn(user, 'a@b.c', 'secret{Enter}');
    expect(await screen.findByText('Login failed')).toBeInTheDocument();
    expect(login).toHaveBeenCalledExactlyOnceWith('a@b.c', 'secret');
  });

  it.each([
    ['an empty form', '', ''],
    ['an empty email', '', 'secret'],
    ['an empty password', 'a@b.c', ''],
    ['an email without an at sign', 'ab.c', 'secret'],
  ])('lets the engine stop %s before any request', async (_label, emailText, passwordText) => {
    const { container, user } = startAtLogin();
    await fillIn(user, emailText, passwordText);
    await user.click(submit());
    expect(login).not.toHaveBeenCalled();
    expect(alertText(container)).toBeNull();
    expect(submit()).toBeEnabled();
  });

  it('links to the registration view with a new history entry', async () => {
    const { user } = startAtLogin();
    await user.click(screen.getByRole('link', { name: 'Register here' }));
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Register');
    expect(pushedPaths()).toEqual(['/register']);
  });
});
