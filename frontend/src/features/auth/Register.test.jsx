// The view runs inside the real App and route table; the clock is faked so
// the move to the login view is checked to the millisecond, not waited for.
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import App from '../../app/App.jsx';
import { register } from '../../lib/accountService.js';
import { errorAlert, successAlert } from '../../theme/index.js';

vi.mock('../../lib/accountService.js', async (importOriginal) => ({
  ...(await importOriginal()),
  register: vi.fn(),
}));
vi.mock('../users/ManageUsers.jsx', () => ({ default: () => <h1>ManageUsers</h1> }));

// Testing Library settles each user action on a zero-delay timer and moves a
// faked clock for it only when it sees Jest; this lets it move Vitest's.
const advanceClock = (ms) => vi.advanceTimersByTime(ms);
vi.stubGlobal('jest', { advanceTimersByTime: advanceClock });

const GENERIC = 'An error occurred. Please try again.';
const SUCCESS_TEXT = 'Registration successful! Redirecting to login...';
const LABELS = ['Full Name', 'Email', 'Password', 'Confirm Password'];

let pushState;

function startAtRegister() {
  window.history.replaceState(null, '', '/register');
  pushState = vi.spyOn(window.history, 'pushState');
  const view = render(<App />);
  return { ...view, user: userEvent.setup({ advanceTimers: advanceClock }) };
}

const pushedPaths = () => pushState.mock.calls.map(([, , url]) => url);
const viewName = () => screen.getByRole('heading', { level: 2 }).textContent;
const submit = () => screen.getByRole('button', { name: /^(Register|Registering\.\.\.)$/ });
const field = (label) => screen.getByLabelText(label);
const alerts = (container) =>
  [...container.querySelectorAll('div')]
    .filter((el) => el.className === errorAlert || el.className === successAlert)
    .map((el) => [el.className === errorAlert ? 'error' : 'success', el.textContent]);

async function fillIn(user, values) {
  for (const [label, text] of Object.entries(values)) {
    if (text) await user.type(field(label), text);
  }
}

const VALID = {
  'Full Name': ' Zoë Ångström ',
  Email: 'Zoe@Example.COM',
  Password: 'Secret1',
  'Confirm Password': 'Secret1',
};

/** Lets the mocked service's answer reach the view. */
const settle = () => act(async () => {});
const advance = (ms) => act(() => advanceClock(ms));

function deferred() {
  let resolve;
  const promise = new Promise((done) => (resolve = done));
  return { promise, resolve };
}

beforeEach(() => {
  vi.useFakeTimers();
  register.mockReset();
  window.history.replaceState(null, '', '/');
});

afterEach(() => {
  vi.useRealTimers();
});

describe('Registration view', () => {
  it('shows four labelled fields, the button and the link in document order', () => {
    const { container } = startAtRegister();
    expect(viewName()).toBe('Register');
    const inputs = [...container.querySelectorAll('input')].map((input) => [
      input.id,
      input.name,
      input.type,
      input.placeholder,
      input.required,
      input.minLength,
    ]);
    expect(inputs).toEqual([
      ['name', 'name', 'text', 'Enter your full name', true, -1],
      ['email', 'email', 'email', 'Enter your email', true, -1],
      ['password', 'password', 'password', 'Enter your password (min 6 characters)', true, 6],
      ['confirmPassword', 'confirmPassword', 'password', 'Confirm your password', true, -1],
    ]);
    expect(LABELS.map((label) => field(label).id)).toEqual(inputs.map(([id]) => id));
    expect(submit()).toHaveTextContent(/^Register$/);
    expect(container.querySelector('p')).toHaveTextContent('Already have an account? Login here');
    expect(screen.getByRole('link', { name: 'Login here' })).toHaveAttribute('href', '/login');
  });

  // prettier-ignore
  it.each([
    ['a confirmation that differs in its last character', 'Secret1', 'Secret2', 'Passwords do not match'],
    ['a confirmation that differs only in case', 'Secret1', 'secret1', 'Passwords do not match'],
    ['a short pair that differs', 'abc', 'abd', 'Passwords do not match'],
    ['a short matching pair', 'abcde', 'abcde', 'Password must be at least 6 characters long'],
    ['two astral characters (4 code units)', '𝄞𝄞', '𝄞𝄞', 'Password must be at least 6 characters long'],
  ])('refuses %s without a request', async (_label, passwordText, confirmation, text) => {
    const { container, user } = startAtRegister();
    await fillIn(user, { ...VALID, Password: passwordText, 'Confirm Password': confirmation });
    await user.click(submit());
    expect(alerts(container)).toEqual([['error', text]]);
    expect(register).not.toHaveBeenCalled();
    expect(submit()).toHaveTextContent(/^Register$/);
  });

  it('checks the length in UTF-16 code units, as the engine does', async () => {
    register.mockResolvedValue({ kind: 'refusal' });
    const { user } = startAtRegister();
    await fillIn(user, { ...VALID, Password: '𝄞𝄞𝄞', 'Confirm Password': '𝄞𝄞𝄞' });
    await user.click(submit());
    expect(register).toHaveBeenCalledExactlyOnceWith(' Zoë Ångström ', 'Zoe@Example.COM', '𝄞𝄞𝄞');
  });

  // prettier-ignore
  it.each([
    ['a refusal with a message', () => register.mockResolvedValue({ kind: 'refusal', message: 'Email already exists' }), 'Email already exists'],
    ['a refusal without a message', () => register.mockResolvedValue({ kind: 'refusal' }), 'Registration failed'],
    ['a failure with a message', () => register.mockResolvedValue({ kind: 'failure', status: 409, message: 'Taken' }), 'Taken'],
    ['a failure with a status only', () => register.mockResolvedValue({ kind: 'failure', status: 500 }), GENERIC],
    ['a failure without an answer', () => register.mockResolvedValue({ kind: 'failure' }), GENERIC],
    ['a client that rejects', () => register.mockRejectedValue(new Error('boom')), GENERIC],
  ])('%s shows its text, keeps the form and starts no timer', async (_label, arrange, text) => {
    arrange();
    const { container, user } = startAtRegister();
    await fillIn(user, VALID);
    await user.click(submit());
    await settle();

    expect(alerts(container)).toEqual([['error', text]]);
    expect(LABELS.map((label) => field(label).value)).toEqual(Object.values(VALID));
    expect(submit()).toBeEnabled();
    await advance(10000);
    expect(viewName()).toBe('Register');
    expect(pushedPaths()).toEqual([]);
  });

  it('sends name, email and password only, and moves to the login view 2000 ms after success', async () => {
    register.mockResolvedValue({ kind: 'success' });
    const { container, user } = startAtRegister();
    await fillIn(user, VALID);
    await user.click(submit());
    await settle();

    expect(register).toHaveBeenCalledExactlyOnceWith(
      ' Zoë Ångström ',
      'Zoe@Example.COM',
      'Secret1',
    );
    expect(alerts(container)).toEqual([['success', SUCCESS_TEXT]]);
    expect(LABELS.map((label) => field(label).value)).toEqual(Object.values(VALID));
    expect(submit()).toHaveTextContent(/^Register$/);
    expect(submit()).toBeEnabled();
    expect(localStorage.length).toBe(0);

    await advance(1999);
    expect(viewName()).toBe('Register');
    await advance(1);
    expect(viewName()).toBe('Login');
    expect(screen.getByLabelText('Email')).toHaveValue('');
    expect(pushedPaths()).toEqual(['/login']);
  });

  it('is busy while the request is in flight and sends one request', async () => {
    const answer = deferred();
    register.mockReturnValueOnce(answer.promise);
    const { container, user } = startAtRegister();
    await fillIn(user, VALID);
    await user.dblClick(submit());

    expect(submit()).toHaveTextContent(/^Registering\.\.\.$/);
    expect(submit()).toBeDisabled();
    await user.type(field('Full Name'), 'X');
    expect(register).toHaveBeenCalledTimes(1);
    expect(register.mock.calls[0][0]).toBe(' Zoë Ångström ');

    answer.resolve({ kind: 'refusal', message: 'Nope' });
    await settle();
    expect(alerts(container)).toEqual([['error', 'Nope']]);
    expect(submit()).toBeEnabled();
  });

  it.each(LABELS)('a keystroke in %s clears either alert', async (label) => {
    register.mockResolvedValueOnce({ kind: 'refusal', message: 'Nope' });
    register.mockResolvedValueOnce({ kind: 'success' });
    const { container, user } = startAtRegister();
    await fillIn(user, VALID);
    await user.click(submit());
    await settle();
    await user.type(field(label), 'x');
    expect(alerts(container)).toEqual([]);

    await user.clear(field(label));
    await user.type(field(label), VALID[label]);
    await user.click(submit());
    await settle();
    expect(alerts(container)).toEqual([['success', SUCCESS_TEXT]]);
    await user.type(field(label), 'x');
    expect(alerts(container)).toEqual([]);
  });

  it('still moves to the login view after the user typed during the wait', async () => {
    register.mockResolvedValue({ kind: 'success' });
    const { container, user } = startAtRegister();
    await fillIn(user, VALID);
    await user.click(submit());
    await settle();
    await user.type(field('Full Name'), 'x');
    expect(alerts(container)).toEqual([]);

    await advance(2000);
    expect(viewName()).toBe('Login');
  });

  it('navigates again from the login view when the user left by the link', async () => {
    register.mockResolvedValue({ kind: 'success' });
    const { user } = startAtRegister();
    await fillIn(user, VALID);
    await user.click(submit());
    await settle();
    await user.click(screen.getByRole('link', { name: 'Login here' }));
    expect(viewName()).toBe('Login');
    await user.type(screen.getByLabelText('Email'), 'typed@x.y');

    await advance(2000);
    expect(pushedPaths()).toEqual(['/login', '/login']);
    expect(viewName()).toBe('Login');
  });

  it('starts a second timer on a second success, and neither cancels the other', async () => {
    const second = deferred();
    register.mockResolvedValueOnce({ kind: 'success' });
    register.mockReturnValueOnce(second.promise);
    const { container, user } = startAtRegister();
    await fillIn(user, VALID);
    await user.click(submit());
    await settle();
    await advance(1000);

    await user.click(submit());
    expect(alerts(container)).toEqual([]);
    expect(register).toHaveBeenCalledTimes(2);
    second.resolve({ kind: 'success' });
    await settle();
    expect(alerts(container)).toEqual([['success', SUCCESS_TEXT]]);

    await advance(1000);
    expect(pushedPaths()).toEqual(['/login']);
    await advance(999);
    expect(pushedPaths()).toEqual(['/login']);
    await advance(1);
    expect(pushedPaths()).toEqual(['/login', '/login']);
    expect(viewName()).toBe('Login');
  });

  it.each([
    ['an empty form', {}],
    ['an empty name', { ...VALID, 'Full Name': '' }],
    ['an empty confirmation', { ...VALID, 'Confirm Password': '' }],
    ['an email without an at sign', { ...VALID, Email: 'zoe.example.com' }],
  ])('lets the engine stop %s before any check or request', async (_label, values) => {
    const { container, user } = startAtRegister();
    await fillIn(user, values);
    await user.click(submit());
    expect(register).not.toHaveBeenCalled();
    expect(alerts(container)).toEqual([]);
  });
});
