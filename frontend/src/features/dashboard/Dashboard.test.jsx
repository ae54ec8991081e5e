import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import App from '../../app/App.jsx';
import { detailList } from '../../theme/index.js';

vi.mock('../users/ManageUsers.jsx', () => ({ default: () => <h1>ManageUsers</h1> }));

let pushState;

function startAtDashboard(storedUser) {
  localStorage.setItem('authToken', 'tok');
  if (storedUser !== undefined) localStorage.setItem('user', storedUser);
  window.history.replaceState(null, '', '/dashboard');
  pushState = vi.spyOn(window.history, 'pushState');
  const view = render(<App />);
  return { ...view, user: userEvent.setup() };
}

const pushedPaths = () => pushState.mock.calls.map(([, , url]) => url);
const details = (container) =>
  [...(container.querySelector(`[class="${detailList}"]`)?.children ?? [])].map(
    (line) => line.textContent,
  );

beforeEach(() => {
  window.history.replaceState(null, '', '/');
});

describe('Dashboard view', () => {
  // Stored "user" text, then the detail lines the green panel shows.
  // prettier-ignore
  it.each([
    ['no user key', undefined, []],
    ['an empty value', '', []],
    ['"null"', 'null', []],
    ['"undefined"', 'undefined', []],
    ['text that is not JSON', '{"name":', []],
    ['a JSON array', '[{"name":"A"}]', []],
    ['a full record', '{"id":1,"name":"Ada Lovelace","email":"ada@example.com","created_at":"x"}', ['Name: Ada Lovelace', 'Email: ada@example.com']],
    ['a record without an email', '{"id":1,"name":"Ada"}', ['Name: Ada', 'Email: ']],
    ['an empty record', '{}', ['Name: ', 'Email: ']],
    ['markup in the name', '{"name":"<img src=x onerror=alert(1)>","email":"a&amp;b"}', ['Name: <img src=x onerror=alert(1)>', 'Email: a&amp;b']],
    ['members that are not text', '{"name":{"first":"A"},"email":true}', ['Name: ', 'Email: ']],
    ['a numeric name', '{"name":42,"email":"n@x.y"}', ['Name: 42', 'Email: n@x.y']],
  ])('with %s in the store', (_label, stored, lines) => {
    const { container } = startAtDashboard(stored);
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Dashboard');
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Welcome!');
    expect(details(container)).toEqual(lines);
    expect(container.querySelector('img')).toBeNull();
  });

  it('signs out to the login view with one history entry', async () => {
    const { user } = startAtDashboard('{"name":"Ada"}');
    await user.click(screen.getByRole('button', { name: 'Logout' }));
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Login');
    expect(screen.getByLabelText('Email')).toHaveValue('');
    expect(localStorage.getItem('authToken')).toBeNull();
    expect(localStorage.getItem('user')).toBeNull();
    expect(pushedPaths()).toEqual(['/login']);
  });

  it('reads the record anew when it mounts again after Manage Users', async () => {
    const { container, user } = startAtDashboard('{"name":"First","email":"f@x.y"}');
    localStorage.setItem('user', '{"name":"Second","email":"s@x.y"}');
    await user.click(screen.getByRole('button', { name: 'Manage Users' }));
    expect(screen.getByRole('heading', { name: 'ManageUsers' })).toBeInTheDocument();
    expect(pushedPaths()).toEqual(['/manage-users']);

    act(() => window.history.back());
    await waitFor(() => expect(details(container)).toEqual(['Name: Second', 'Email: s@x.y']));
  });
});
