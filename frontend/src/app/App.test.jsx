import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderToString } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { receivedProps } from '../test/viewStubs.jsx';
import App from './App.jsx';

vi.mock('../features/auth/Login.jsx', async () =>
  (await import('../test/viewStubs.jsx')).stubView('Login'),
);
vi.mock('../features/auth/Register.jsx', async () =>
  (await import('../test/viewStubs.jsx')).stubView('Register'),
);
vi.mock('../features/dashboard/Dashboard.jsx', async () =>
  (await import('../test/viewStubs.jsx')).stubView('Dashboard'),
);
vi.mock('../features/users/ManageUsers.jsx', async () =>
  (await import('../test/viewStubs.jsx')).stubView('ManageUsers'),
);

// No stored token at all.
const ABSENT = null;

let pushState;
let lengthAtStart;

function startAt(path, token = ABSENT) {
  if (token !== ABSENT) localStorage.setItem('authToken', token);
  window.history.replaceState(null, '', path);
  lengthAtStart = window.history.length;
  pushState = vi.spyOn(window.history, 'pushState');
  return render(<App />);
}

/** Paths pushed since the start; the session history grew by exactly these. */
function pushedPaths() {
  const paths = pushState.mock.calls.map(([, , url]) => url);
  expect(window.history.length - lengthAtStart).toBe(paths.length);
  return paths;
}

const heading = () => screen.queryByRole('heading')?.textContent ?? null;

beforeEach(() => {
  for (const name of Object.keys(receivedProps)) delete receivedProps[name];
});

afterEach(() => {
  window.history.replaceState(null, '', '/');
});

describe('start-up', () => {
  it('renders only the loading screen before the session check', () => {
    localStorage.setItem('authToken', 'token');
    expect(renderToString(<App />)).toBe(
      '<div class="flex items-center justify-center h-screen"><div class="text-lg">Loading...</div></div>',
    );
  });

  it('replaces the loading screen once the check has run', () => {
    startAt('/login');
    expect(screen.queryByText('Loading...')).not.toBeInTheDocument();
    expect(heading()).toBe('Login');
  });

  const signedOut = {
    '/': ['Login', ['/login']],
    '/login': ['Login', []],
    '/register': ['Register', []],
    '/dashboard': ['Login', ['/login']],
    '/manage-users': ['Login', ['/login']],
  };
  const signedIn = {
    '/': ['Dashboard', ['/login', '/dashboard']],
    '/login': ['Dashboard', ['/dashboard']],
    '/register': ['Dashboard', ['/dashboard']],
    '/dashboard': ['Dashboard', []],
    '/manage-users': ['ManageUsers', []],
  };
  const tokens = [
    ['no token', ABSENT, signedOut],
    ['an empty token', '', signedOut],
    ['a token', 'abc', signedIn],
    ['the token "undefined"', 'undefined', signedIn],
  ];
  const cases = tokens.flatMap(([label, token, table]) =>
    Object.entries(table).map(([path, [view, pushed]]) => [path, label, token, view, pushed]),
  );

  it.each(cases)('%s with %s shows %s', (path, _label, token, view, pushed) => {
    startAt(path, token);
    expect(heading()).toBe(view);
    expect(pushedPaths()).toEqual(pushed);
  });
});

describe('matching', () => {
  it.each([
    ['/LOGIN', 'Login'],
    ['/Login/', 'Login'],
    ['/login//', 'Login'],
    ['/login?x=1', 'Login'],
    ['/login#top', 'Login'],
    ['/REGISTER/', 'Register'],
  ])('%s shows %s without redirecting', (path, view) => {
    startAt(path);
    expect(heading()).toBe(view);
    expect(pushedPaths()).toEqual([]);
  });

  it.each([
    ['/login/extra', ABSENT],
    ['/dashboard/x', ABSENT],
    ['/dashboard/x', 'abc'],
    ['/index.html', ABSENT],
    ['/manage_users', 'abc'],
    ['/logins', ABSENT],
  ])('%s renders nothing (token %s)', (path, token) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { container } = startAt(path, token);
    expect(container).toBeEmptyDOMElement();
    expect(pushedPaths()).toEqual([]);
  });
});

describe('flag changes', () => {
  it.each([
    ['/login', ABSENT, 'Set flag', 'Dashboard', ['/dashboard']],
    ['/dashboard', 'abc', 'Clear flag', 'Login', ['/login']],
    ['/manage-users', 'abc', 'Clear flag', 'Login', ['/login']],
  ])('on %s, %s alone re-resolves the path', async (path, token, button, view, pushed) => {
    startAt(path, token);
    await userEvent.click(screen.getByRole('button', { name: button }));
    expect(heading()).toBe(view);
    expect(pushedPaths()).toEqual(pushed);
  });

  it('sign-in sets the flag and navigates with one history entry', async () => {
    startAt('/login');
    await userEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(heading()).toBe('Dashboard');
    expect(pushedPaths()).toEqual(['/dashboard']);
  });

  it.each(['/dashboard', '/manage-users'])(
    'sign-out from %s clears the session and adds one history entry',
    async (path) => {
      localStorage.setItem('user', '{"id":1}');
      startAt(path, 'abc');
      await userEvent.click(screen.getByRole('button', { name: 'Sign out' }));
      expect(heading()).toBe('Login');
      expect(pushedPaths()).toEqual(['/login']);
      expect(localStorage.getItem('authToken')).toBeNull();
      expect(localStorage.getItem('user')).toBeNull();
    },
  );

  it('moving back to /login while signed in redirects forward again', async () => {
    startAt('/', 'abc');
    expect(pushedPaths()).toEqual(['/login', '/dashboard']);
    act(() => window.history.back());
    await waitFor(() => expect(pushState).toHaveBeenCalledTimes(3), { timeout: 10000 });
    expect(pushState.mock.calls[2][2]).toBe('/dashboard');
    expect(heading()).toBe('Dashboard');
  });
});

it.each([
  ['Login', ['setIsAuthenticated'], '/login', ABSENT],
  ['Register', [], '/register', ABSENT],
  ['Dashboard', ['setIsAuthenticated'], '/dashboard', 'abc'],
  ['ManageUsers', ['setIsAuthenticated'], '/manage-users', 'abc'],
])('%s gets the properties %j', (view, props, path, token) => {
  startAt(path, token);
  expect(receivedProps[view]).toEqual(props);
});
