import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import App from '../../app/App.jsx';
import { deleteUser, fetchUsers, updateUser } from '../../lib/accountService.js';
import { errorAlert, successAlert } from '../../theme/index.js';

vi.mock('../../lib/accountService.js', async (importOriginal) => ({
  ...(await importOriginal()),
  fetchUsers: vi.fn(),
  updateUser: vi.fn(),
  deleteUser: vi.fn(),
}));
vi.mock('../auth/Login.jsx', async () =>
  (await import('../../test/viewStubs.jsx')).stubView('Login'),
);
vi.mock('../auth/Register.jsx', async () =>
  (await import('../../test/viewStubs.jsx')).stubView('Register'),
);
vi.mock('../dashboard/Dashboard.jsx', async () =>
  (await import('../../test/viewStubs.jsx')).stubView('Dashboard'),
);

const ADA = {
  id: 1,
  name: 'Ada Lovelace',
  email: 'ada@example.com',
  created_at: '2024-03-05T10:00:00Z',
};
const GRACE = {
  id: 'g2',
  name: 'Grace Hopper',
  email: 'grace@navy.mil',
  created_at: '2023-12-09T10:00:00Z',
};
const LINUS = {
  id: 3,
  name: 'Linus',
  email: 'linus@kernel.org',
  created_at: '2022-01-01T10:00:00Z',
};
const USERS = [ADA, GRACE, LINUS];

const success = (payload = {}) => ({ kind: 'success', ...payload });
const refusal = (message) => ({ kind: 'refusal', ...(message && { message }) });
const failure = (status, message) => ({
  kind: 'failure',
  ...(status && { status }),
  ...(message && { message }),
});

// Every service call stays pending until the test answers it, so each test
// decides when, and in which order, answers arrive.
const pending = { fetchUsers: [], updateUser: [], deleteUser: [] };
const services = { fetchUsers, updateUser, deleteUser };

async function answer(call, outcome) {
  await act(async () => call.resolve(outcome));
}
const loads = () => pending.fetchUsers;
const lastLoad = () => pending.fetchUsers.at(-1);

let user;
let confirmDialog;

beforeEach(() => {
  for (const [name, service] of Object.entries(services)) {
    pending[name] = [];
    service.mockReset();
    service.mockImplementation(
      (...args) => new Promise((resolve) => pending[name].push({ args, resolve })),
    );
  }
  confirmDialog = vi.spyOn(window, 'confirm').mockReturnValue(true);
  user = userEvent.setup({ delay: null });
  localStorage.setItem('authToken', 'token-1');
  localStorage.setItem('user', '{"id":1}');
  window.history.replaceState(null, '', '/manage-users');
});

afterEach(() => {
  vi.useRealTimers();
  window.history.replaceState(null, '', '/');
});

/** Starts the app on the view; the first load stays pending. */
function enterView() {
  return render(<App />);
}

/** Starts the app on the view and answers its first load with `users`. */
async function openView(users = USERS) {
  const view = enterView();
  await answer(loads()[0], success({ users }));
  return view;
}

/** Moves the router to `path`, as a move in the history does. */
async function goTo(path) {
  await act(async () => {
    window.history.pushState(null, '', path);
    window.dispatchEvent(new PopStateEvent('popstate'));
  });
}

const bodyRows = () => within(screen.getByRole('table')).getAllByRole('row').slice(1);
const rowOf = (id) => bodyRows().find((row) => row.cells[0].textContent === String(id));
const rowButton = (id, label) => within(rowOf(id)).getByRole('button', { name: label });
const inlineInputs = (id) => within(rowOf(id)).getAllByRole('textbox');
const searchField = () => screen.getByPlaceholderText('Search users by name or email...');
const countLine = () => screen.getByText(/^Total Users: /).textContent;

/** What each shown row holds in its Name column: text, or the inline input's value. */
function shownNames() {
  return bodyRows().map((row) => {
    if (row.cells.length === 1) return row.textContent;
    const input = row.cells[1].querySelector('input');
    return input ? `[${input.value}]` : row.cells[1].textContent;
  });
}

function alerts() {
  const text = (classes) => document.querySelector(`[class="${classes}"]`)?.textContent ?? null;
  return { error: text(errorAlert), success: text(successAlert) };
}

function signedOut() {
  return (
    window.location.pathname === '/login' &&
    screen.queryByRole('heading', { name: 'Login' }) !== null &&
    localStorage.getItem('authToken') === null &&
    localStorage.getItem('user') === null
  );
}

async function editRow(id, fields = {}) {
  await user.click(rowButton(id, 'Edit'));
  const [name, email] = inlineInputs(id);
  if ('name' in fields) {
    await user.clear(name);
    if (fields.name) await user.type(name, fields.name);
  }
  if ('email' in fields) {
    await user.clear(email);
    if (fields.email) await user.type(email, fields.email);
  }
}

/** Edits a row, saves it and answers the update with success; the reload stays pending. */
async function saveSuccessfully(id, fields) {
  await editRow(id, fields);
  await user.click(rowButton(id, 'Save'));
  await answer(pending.updateUser.at(-1), success());
}

async function deleteSuccessfully(id) {
  await user.click(rowButton(id, 'Delete'));
  await answer(pending.deleteUser.at(-1), success());
}

const REQUIRED = 'Name and email are required';
const INVALID = 'Invalid email format';

describe('loading page', () => {
  it('shows only the loading text on the purple backdrop until the first load ends', async () => {
    const { container } = enterView();
    expect(container.innerHTML).toBe(
      '<div class="min-h-screen flex items-center justify-center bg-gradient-to-br from-purple-400 to-pink-500">' +
        '<div class="text-white text-xl">Loading users...</div></div>',
    );
    expect(fetchUsers).toHaveBeenCalledWith('token-1');
    await answer(loads()[0], success({ users: USERS }));
    expect(screen.queryByText('Loading users...')).not.toBeInTheDocument();
  });
});

describe('main screen', () => {
  it('stacks the header bar, search field, table and count line with their texts and looks', async () => {
    const { container } = await openView();
    const background = container.firstChild;
    expect(background.className).toBe('min-h-screen bg-gradient-to-br from-purple-400 to-pink-500');
    const card = background.firstChild.firstChild;
    expect(card.className).toBe('bg-white rounded-lg shadow-2xl p-8 max-w-6xl mx-auto');
    expect([...card.children].map((part) => part.className)).toEqual([
      'flex justify-between items-center mb-6',
      'mb-6',
      'overflow-x-auto',
      'mt-4 text-sm text-gray-600',
    ]);

    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Manage Users');
    const [back, logout] = within(card.firstChild).getAllByRole('button');
    expect([back.textContent, back.className]).toEqual([
      'Back to Dashboard',
      'bg-gray-500 text-white px-4 py-2 rounded-lg hover:bg-gray-600 transition duration-200 font-medium',
    ]);
    expect([logout.textContent, logout.className]).toEqual([
      'Logout',
      'bg-red-500 text-white px-4 py-2 rounded-lg hover:bg-red-600 transition duration-200 font-medium',
    ]);

    expect(searchField()).toHaveAttribute('type', 'text');
    expect(searchField().className).toContain('focus:ring-purple-500');
    expect(screen.getAllByRole('columnheader').map((cell) => cell.textContent)).toEqual([
      'ID',
      'Name',
      'Email',
      'Created At',
      'Actions',
    ]);
    expect([...rowOf(GRACE.id).cells].map((cell) => cell.textContent)).toEqual([
      'g2',
      'Grace Hopper',
      'grace@navy.mil',
      new Date(GRACE.created_at).toLocaleDateString(),
      'EditDelete',
    ]);
    expect(shownNames()).toEqual(['Ada Lovelace', 'Grace Hopper', 'Linus']);
    expect(countLine()).toBe('Total Users: 3');
    expect(alerts()).toEqual({ error: null, success: null });
  });

  it.each([
    ['a refusal with a message', refusal('Not allowed'), 'Not allowed'],
    ['a refusal without one', refusal(), 'Failed to fetch users'],
    ['a failure with a status and a message', failure(500, 'Database down'), 'Database down'],
    ['a failure with a status other than 401', failure(403), 'Failed to fetch users'],
    ['a failure without an answer', failure(), 'Failed to fetch users'],
    ['a success without users', success(), null],
    ['a success whose users is not a list', success({ users: null }), null],
  ])(
    'a first load ending in %s leaves an empty table and no retry',
    async (_, outcome, errorText) => {
      enterView();
      await answer(loads()[0], outcome);
      expect(alerts()).toEqual({ error: errorText, success: null });
      expect(shownNames()).toEqual(['No users found.']);
      expect(countLine()).toBe('Total Users: 0');
      expect(window.location.pathname).toBe('/manage-users');
      expect(loads()).toHaveLength(1);
    },
  );

  it('shows members that are missing or not text as empty and keeps working', async () => {
    await openView([{ id: 7, created_at: 'soon' }, { id: 8, name: 5, email: ['x'] }, ADA]);
    expect(shownNames()).toEqual(['', '', 'Ada Lovelace']);
    expect(rowOf(7).cells[3]).toHaveTextContent('Invalid Date');
    await user.type(searchField(), 'ADA');
    expect(shownNames()).toEqual(['Ada Lovelace']);
    await user.clear(searchField());
    await user.click(rowButton(8, 'Edit'));
    expect(inlineInputs(8).map((input) => input.value)).toEqual(['', '']);
  });
});

describe('list loads', () => {
  it.each([
    [
      'the first load',
      async () => {
        enterView();
        await answer(loads()[0], failure(401, 'Token expired'));
      },
    ],
    [
      'the load after a Save',
      async () => {
        await openView();
        await saveSuccessfully(ADA.id, { name: 'Ada King' });
        await answer(lastLoad(), failure(401));
      },
    ],
    [
      'a load that answers after the view was left',
      async () => {
        await openView();
        await deleteSuccessfully(GRACE.id);
        await user.click(screen.getByRole('button', { name: 'Back to Dashboard' }));
        expect(screen.getByRole('heading', { name: 'Dashboard' })).toBeInTheDocument();
        await answer(lastLoad(), failure(401));
      },
    ],
  ])('a 401 on %s signs out to the login view', async (_, run) => {
    await run();
    expect(signedOut()).toBe(true);
  });

  it.each([
    ['Save', () => user.click(rowButton(ADA.id, 'Save')), () => pending.updateUser[0]],
    ['Delete', () => user.click(rowButton(GRACE.id, 'Delete')), () => pending.deleteUser[0]],
  ])('a 401 on %s only shows its text', async (_, press, call) => {
    await openView();
    await user.click(rowButton(ADA.id, 'Edit'));
    await press();
    await answer(call(), failure(401, 'Token expired'));
    expect(alerts().error).toBe('Token expired');
    expect(window.location.pathname).toBe('/manage-users');
    expect(localStorage.getItem('authToken')).toBe('token-1');
    expect(loads()).toHaveLength(1);
  });

  it('sends with every request the token stored at that moment', async () => {
    await openView();
    localStorage.setItem('authToken', 'token-2');
    await saveSuccessfully(ADA.id, { name: 'Ada King' });
    expect(pending.updateUser[0].args[0]).toBe('token-2');
    expect(lastLoad().args).toEqual(['token-2']);
    localStorage.setItem('authToken', 'token-3');
    await deleteSuccessfully(GRACE.id);
    expect(pending.deleteUser[0].args).toEqual(['token-3', 'g2']);
    expect(lastLoad().args).toEqual(['token-3']);
  });

  const named = (name) => success({ users: [{ ...ADA, name }] });
  it.each([
    [
      'in the order they were sent',
      [
        [0, named('First')],
        [1, named('Second')],
      ],
      ['Second'],
      null,
    ],
    [
      'in reverse order',
      [
        [1, named('Second')],
        [0, named('First')],
      ],
      ['First'],
      null,
    ],
    [
      'a refusal after a success',
      [
        [1, named('Second')],
        [0, refusal()],
      ],
      ['Second'],
      'Failed to fetch users',
    ],
  ])(
    'overlapping loads apply their answers as they arrive: %s',
    async (_, answers, names, errorText) => {
      await openView();
      await deleteSuccessfully(GRACE.id);
      await deleteSuccessfully(LINUS.id);
      const reloads = loads().slice(1);
      expect(reloads).toHaveLength(2);
      for (const [index, outcome] of answers) await answer(reloads[index], outcome);
      expect(shownNames()).toEqual(names);
      expect(alerts().error).toBe(errorText);
    },
  );
});

describe('search', () => {
  it('filters as the user types, counts what it shows and keeps the list', async () => {
    await openView();
    await user.type(searchField(), 'GRACE');
    expect(shownNames()).toEqual(['Grace Hopper']);
    expect(countLine()).toBe('Total Users: 1');
    await user.type(searchField(), '{Backspace>5/}NAVY.M');
    expect(shownNames()).toEqual(['Grace Hopper']);
    await user.clear(searchField());
    expect(shownNames()).toEqual(['Ada Lovelace', 'Grace Hopper', 'Linus']);
    expect(countLine()).toBe('Total Users: 3');
  });

  it.each([
    ['an empty list and no search', [], '', 'No users found.'],
    ['a search that matches nothing', USERS, 'zzz', 'No users found matching your search.'],
    ['a search of one space over an empty list', [], ' ', 'No users found matching your search.'],
  ])('%s shows the empty-table text', async (_, users, searchText, text) => {
    await openView(users);
    if (searchText) await user.type(searchField(), searchText);
    expect(bodyRows()).toHaveLength(1);
    expect(bodyRows()[0].cells[0]).toHaveAttribute('colspan', '5');
    expect(bodyRows()[0]).toHaveTextContent(text);
    expect(countLine()).toBe('Total Users: 0');
  });

  it('keeps the edit state of a row that the search hides', async () => {
    await openView();
    await editRow(ADA.id, { name: 'Ada K' });
    await user.type(searchField(), 'linus');
    expect(shownNames()).toEqual(['Linus']);
    await user.clear(searchField());
    expect(shownNames()).toEqual(['[Ada K]', 'Grace Hopper', 'Linus']);
  });
});

describe('edit, cancel, save and delete', () => {
  // Starts with both alerts showing and the Linus row in edit mode: Delete
  // leaves edit mode alone, and the reload after it is refused.
  async function showBothAlertsWhileEditing() {
    await openView();
    await editRow(LINUS.id, { name: 'Linus T' });
    await deleteSuccessfully(GRACE.id);
    await answer(lastLoad(), refusal('Reload refused'));
    expect(alerts()).toEqual({ error: 'Reload refused', success: 'User deleted successfully' });
  }
  const DELETED = 'User deleted successfully';

  it.each([
    [
      'Edit on another row',
      () => user.click(rowButton(ADA.id, 'Edit')),
      { error: null, success: null },
      ['[Ada Lovelace]', 'Grace Hopper', 'Linus'],
    ],
    [
      'Cancel',
      () => user.click(rowButton(LINUS.id, 'Cancel')),
      { error: null, success: DELETED },
      ['Ada Lovelace', 'Grace Hopper', 'Linus'],
    ],
    [
      'Save with a blank name',
      async () => {
        await user.clear(inlineInputs(LINUS.id)[0]);
        await user.click(rowButton(LINUS.id, 'Save'));
      },
      { error: REQUIRED, success: DELETED },
      ['Ada Lovelace', 'Grace Hopper', '[]'],
    ],
    [
      'Save refused without a message',
      async () => {
        await user.click(rowButton(LINUS.id, 'Save'));
        await answer(pending.updateUser[0], refusal());
      },
      { error: 'Failed to update user', success: DELETED },
      ['Ada Lovelace', 'Grace Hopper', '[Linus T]'],
    ],
    [
      'Save failing with a message',
      async () => {
        await user.click(rowButton(LINUS.id, 'Save'));
        await answer(pending.updateUser[0], failure(500, 'Boom'));
      },
      { error: 'Boom', success: DELETED },
      ['Ada Lovelace', 'Grace Hopper', '[Linus T]'],
    ],
    [
      'Save succeeding',
      async () => {
        await user.click(rowButton(LINUS.id, 'Save'));
        await answer(pending.updateUser[0], success());
      },
      { error: null, success: 'User updated successfully' },
      ['Ada Lovelace', 'Grace Hopper', 'Linus'],
    ],
    [
      'Delete dismissed',
      async () => {
        confirmDialog.mockReturnValue(false);
        await user.click(rowButton(ADA.id, 'Delete'));
      },
      { error: 'Reload refused', success: DELETED },
      ['Ada Lovelace', 'Grace Hopper', '[Linus T]'],
    ],
    [
      'Delete refused with a message',
      async () => {
        await user.click(rowButton(ADA.id, 'Delete'));
        await answer(pending.deleteUser.at(-1), refusal('Not yours'));
      },
      { error: 'Not yours', success: DELETED },
      ['Ada Lovelace', 'Grace Hopper', '[Linus T]'],
    ],
    [
      'Delete failing without a message',
      async () => {
        await user.click(rowButton(ADA.id, 'Delete'));
        await answer(pending.deleteUser.at(-1), failure());
      },
      { error: 'Failed to delete user', success: DELETED },
      ['Ada Lovelace', 'Grace Hopper', '[Linus T]'],
    ],
  ])('%s', async (_, run, texts, names) => {
    await showBothAlertsWhileEditing();
    await run();
    expect(alerts()).toEqual(texts);
    expect(shownNames()).toEqual(names);
  });

  it.each([
    ['a name of spaces only', { name: '   ' }, REQUIRED],
    ['an empty e-mail address', { email: '' }, REQUIRED],
    ['an e-mail address without a dot after the "@"', { email: 'ada@example' }, INVALID],
    ['an e-mail address with two "@"', { email: 'a@b@example.com' }, INVALID],
  ])('Save with %s sends nothing and stays in edit mode', async (_, fields, text) => {
    await openView();
    await editRow(ADA.id, fields);
    await user.click(rowButton(ADA.id, 'Save'));
    expect(updateUser).not.toHaveBeenCalled();
    expect(alerts().error).toBe(text);
    expect(inlineInputs(ADA.id).map((input) => input.value)).toEqual([
      fields.name ?? ADA.name,
      fields.email ?? ADA.email,
    ]);
  });

  it('Save sends the row id and the fields as typed, then the reload shows the change', async () => {
    await openView();
    await editRow(ADA.id, { name: '  Ada King  ', email: 'ada@king.example.org' });
    await user.click(rowButton(ADA.id, 'Save'));
    expect(pending.updateUser[0].args).toEqual([
      'token-1',
      1,
      '  Ada King  ',
      'ada@king.example.org',
    ]);
    await answer(pending.updateUser[0], success());
    // Until the reload answers, the table keeps the values from before.
    expect(screen.queryByText('Loading users...')).not.toBeInTheDocument();
    expect(shownNames()).toEqual(['Ada Lovelace', 'Grace Hopper', 'Linus']);
    await answer(lastLoad(), success({ users: [{ ...ADA, name: 'Ada King' }, GRACE, LINUS] }));
    expect(shownNames()).toEqual(['Ada King', 'Grace Hopper', 'Linus']);
  });

  it('a Save that succeeds after edit mode moved on closes the other row', async () => {
    await openView();
    await editRow(ADA.id, { name: 'Ada K' });
    await user.click(rowButton(ADA.id, 'Save'));
    await editRow(LINUS.id, { name: 'Linus T' });
    await answer(pending.updateUser[0], success());
    expect(shownNames()).toEqual(['Ada Lovelace', 'Grace Hopper', 'Linus']);
  });

  it('Edit on a second row drops what was typed in the first', async () => {
    await openView();
    await editRow(ADA.id, { name: 'typed' });
    await user.click(rowButton(LINUS.id, 'Edit'));
    await user.click(rowButton(ADA.id, 'Edit'));
    expect(inlineInputs(ADA.id)[0]).toHaveValue('Ada Lovelace');
  });

  it('Delete asks first and sends nothing when the question is dismissed', async () => {
    await openView();
    confirmDialog.mockReturnValue(false);
    await user.click(rowButton(GRACE.id, 'Delete'));
    expect(confirmDialog).toHaveBeenCalledWith('Are you sure you want to delete this user?');
    expect(deleteUser).not.toHaveBeenCalled();
    confirmDialog.mockReturnValue(true);
    await user.click(rowButton(GRACE.id, 'Delete'));
    expect(deleteUser).toHaveBeenCalledWith('token-1', 'g2');
  });

  it.each([
    ['still holds the edited record', [GRACE, LINUS], ['Grace Hopper', '[Linus T]']],
    ['no longer holds the edited record', [GRACE], ['Grace Hopper']],
  ])('a reload after a Delete that %s leaves the edit state alone', async (_, users, names) => {
    await openView();
    await editRow(LINUS.id, { name: 'Linus T' });
    await deleteSuccessfully(ADA.id);
    await answer(lastLoad(), success({ users }));
    expect(shownNames()).toEqual(names);
    // The editing id outlives a reload without the record.
    await deleteSuccessfully(GRACE.id);
    await answer(lastLoad(), success({ users: [LINUS] }));
    expect(shownNames()).toEqual(['[Linus T]']);
    expect(within(rowOf(LINUS.id)).queryByRole('button', { name: 'Delete' })).toBeNull();
  });

  it('an inline input keeps its focus and value across a list load', async () => {
    await openView();
    await editRow(LINUS.id, { name: 'Linus T' });
    await deleteSuccessfully(ADA.id);
    const nameInput = inlineInputs(LINUS.id)[0];
    await user.click(nameInput);
    await answer(lastLoad(), success({ users: [{ ...GRACE }, { ...LINUS }] }));
    expect(document.activeElement).toBe(nameInput);
    expect(nameInput).toHaveValue('Linus T');
  });

  it.each([
    ['Back to Dashboard', 'Dashboard', false],
    ['Logout', 'Login', true],
  ])('%s leads to the %s view', async (label, heading, endsSession) => {
    await openView();
    await user.click(screen.getByRole('button', { name: label }));
    expect(screen.getByRole('heading', { name: heading })).toBeInTheDocument();
    expect(signedOut()).toBe(endsSession);
  });
});

describe('clearing timers', () => {
  // The test library waits on a real timer after every user-event action, so
  // the clock is faked only once those are done; later clicks are plain events.
  const fakeClock = () => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  const advance = (ms) => act(async () => vi.advanceTimersByTime(ms));

  it('clears the success text 3000 ms after the success', async () => {
    await openView();
    await user.click(rowButton(GRACE.id, 'Delete'));
    fakeClock();
    await answer(pending.deleteUser[0], success());
    await advance(2999);
    expect(alerts().success).toBe('User deleted successfully');
    await advance(1);
    expect(alerts().success).toBeNull();
  });

  it('never restarts: the first timer clears a second success shown since', async () => {
    await openView();
    await editRow(ADA.id, { name: 'Ada K' });
    await user.click(rowButton(GRACE.id, 'Delete'));
    fakeClock();
    await answer(pending.deleteUser[0], success());
    await advance(1000);
    fireEvent.click(rowButton(ADA.id, 'Save'));
    await answer(pending.updateUser[0], success());
    await advance(1999);
    expect(alerts().success).toBe('User updated successfully');
    await advance(1);
    expect(alerts().success).toBeNull();
  });

  it('a timer of an earlier visit leaves a later visit alone', async () => {
    await openView();
    await user.click(rowButton(GRACE.id, 'Delete'));
    fakeClock();
    await answer(pending.deleteUser[0], success());
    await goTo('/dashboard');
    await goTo('/manage-users');
    expect(screen.getByText('Loading users...')).toBeInTheDocument();
    await answer(lastLoad(), success({ users: USERS }));
    expect(alerts().success).toBeNull();
    await advance(1000);
    fireEvent.click(rowButton(LINUS.id, 'Delete'));
    await answer(pending.deleteUser[1], success());
    await advance(2000);
    expect(alerts().success).toBe('User deleted successfully');
    await advance(1000);
    expect(alerts().success).toBeNull();
  });
});

describe('answers after the view is left', () => {
  it.each([
    ['the first load, succeeding', () => loads()[0], success({ users: USERS })],
    ['the first load, refused', () => loads()[0], refusal('Late refusal')],
    ['the first load, failing', () => loads()[0], failure(500, 'Late failure')],
    ['a Save, succeeding', () => pending.updateUser[0], success()],
    ['a Save, refused', () => pending.updateUser[0], refusal('Late refusal')],
    ['a Delete, succeeding', () => pending.deleteUser[0], success()],
    ['a Delete, failing', () => pending.deleteUser[0], failure(401, 'Late failure')],
  ])('%s, changes nothing on screen', async (_, call, outcome) => {
    enterView();
    if (call() === undefined) {
      await answer(loads()[0], success({ users: USERS }));
      await user.click(rowButton(ADA.id, 'Edit'));
      await user.click(rowButton(ADA.id, 'Save'));
      await user.click(rowButton(GRACE.id, 'Delete'));
    }
    const late = call();
    await goTo('/dashboard');
    await goTo('/manage-users');
    const loadsSoFar = loads().length;

    await answer(late, outcome);
    expect(screen.getByText('Loading users...')).toBeInTheDocument();
    expect(loads()).toHaveLength(loadsSoFar);
    expect(window.location.pathname).toBe('/manage-users');

    await answer(lastLoad(), success({ users: [LINUS] }));
    expect(alerts()).toEqual({ error: null, success: null });
    expect(shownNames()).toEqual(['Linus']);
  });
});
