// The user management view in the real program against the reference account service.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, it } from 'node:test';
import { bodyText, origin, path, textOf, waitFor, withApp } from './lib/app.mjs';
import { withService } from './lib/service.mjs';

const PASSWORD = 'correct horse battery';
const ADMIN = { name: 'Admin Person', email: 'admin@example.test' };
const GRACE = { name: 'Grace Hopper', email: 'grace@navy.test' };
const LINUS = { name: 'Linus Torvalds', email: 'linus@kernel.test' };
const SEARCH_FIELD = 'input[placeholder="Search users by name or email..."]';
const DELETE_QUESTION = 'Are you sure you want to delete this user?';

async function registerAll(service, people) {
  for (const { name, email } of people) await service.register(name, email, PASSWORD);
}

// Signs in through the service and stores the session as the Login view would, so these
// flows do not depend on that view; the route guard reads storage only at start, hence
// the navigation after the write.
async function openManageUsers(session, service, email = ADMIN.email) {
  const { token, user } = await service.login(email, PASSWORD);
  await session.execute(
    'localStorage.setItem("authToken", arguments[0]); localStorage.setItem("user", arguments[1]);',
    token,
    JSON.stringify(user),
  );
  await session.navigate(`${origin}/manage-users`);
  return token;
}

const rowTexts = (session) =>
  session.execute('return [...document.querySelectorAll("tbody tr")].map((row) => row.innerText)');

async function waitForRows(session, expected, what) {
  return waitFor(async () => {
    const rows = await rowTexts(session);
    return expected(rows) ? rows : null;
  }, what);
}

const countText = (session) =>
  session.execute(
    'return [...document.querySelectorAll("div")].find((d) => d.textContent.startsWith("Total Users: "))?.textContent',
  );

// The button labelled `label` in the table row whose text contains `rowText`.
async function rowButton(session, rowText, label) {
  const rows = await rowTexts(session);
  const index = rows.findIndex((text) => text.includes(rowText));
  assert.notEqual(index, -1, `no row holds ${rowText}`);
  for (const button of await session.findAll(`tbody tr:nth-child(${index + 1}) button`)) {
    if ((await button.text()) === label) return button;
  }
  throw new Error(`no ${label} button in the row of ${rowText}`);
}

// Select all, release the modifier, delete: typed keys reach the view's change handler,
// where the WebDriver clear command does not.
const SELECT_ALL_AND_DELETE = '\uE009a\uE000\uE003';

async function replaceText(element, text) {
  await element.type(SELECT_ALL_AND_DELETE);
  if (text) await element.type(text);
}

// The Save button of the one row in edit mode, whose texts are in its inputs.
async function saveButton(session) {
  const buttons = await session.findAll('tbody tr button');
  for (const button of buttons) if ((await button.text()) === 'Save') return button;
  throw new Error('no row is in edit mode');
}

describe('user management view', () => {
  it('lists, searches, edits and deletes users against the service', () =>
    withService({}, (service) =>
      withApp(async (session) => {
        await registerAll(service, [ADMIN, GRACE, LINUS]);
        const token = await openManageUsers(session, service);

        await waitForRows(session, (rows) => rows.length === 3, 'the three users');
        assert.equal(await countText(session), 'Total Users: 3');
        const [first] = await service.users(token);
        const firstRow = (await rowTexts(session))[0].split('\t');
        assert.deepEqual(firstRow.slice(0, 3), [String(first.id), first.name, first.email]);
        assert.equal(
          firstRow[3],
          await session.execute(
            'return new Date(arguments[0]).toLocaleDateString()',
            first.created_at,
          ),
        );

        const search = await session.find(SEARCH_FIELD);
        await search.type('GRACE');
        await waitForRows(
          session,
          (rows) => rows.length === 1 && rows[0].includes(GRACE.name),
          'the search',
        );
        assert.equal(await countText(session), 'Total Users: 1');
        await search.type('xyz');
        await waitForRows(
          session,
          (rows) => rows.length === 1 && rows[0] === 'No users found matching your search.',
          'the empty search result',
        );
        await replaceText(search, '');
        await waitForRows(session, (rows) => rows.length === 3, 'the whole list again');

        // Edit and save: the reloaded row shows what the service now holds.
        await (await rowButton(session, GRACE.name, 'Edit')).click();
        const [nameInput] = await session.findAll('tbody input[type="text"]');
        await replaceText(nameInput, 'Grace B. Hopper');
        await (await saveButton(session)).click();
        await waitFor(
          async () => (await bodyText(session)).includes('User updated successfully'),
          'the update notice',
        );
        await waitForRows(
          session,
          (rows) => rows.some((row) => row.includes('Grace B. Hopper\tgrace@navy.test')),
          'the reloaded row',
        );
        assert.ok((await service.users(token)).some((user) => user.name === 'Grace B. Hopper'));
        assert.equal((await session.findAll('tbody input')).length, 0, 'no row stays in edit mode');

        // Dismissing the question sends nothing; accepting it deletes.
        await (await rowButton(session, LINUS.name, 'Delete')).click();
        assert.equal(await session.alertText(), DELETE_QUESTION);
        await session.dismissAlert();
        await sleep(500);
        assert.equal((await service.users(token)).length, 3);
        assert.ok(!(await bodyText(session)).includes('User deleted successfully'));

        await (await rowButton(session, LINUS.name, 'Delete')).click();
        assert.equal(await session.alertText(), DELETE_QUESTION);
        await session.acceptAlert();
        await waitFor(
          async () => (await bodyText(session)).includes('User deleted successfully'),
          'the delete notice',
        );
        await waitForRows(
          session,
          (rows) => rows.length === 2 && !rows.some((row) => row.includes(LINUS.name)),
          'the reload without the deleted user',
        );
        assert.deepEqual(
          (await service.users(token)).map((user) => user.email),
          [ADMIN.email, GRACE.email],
        );
        assert.equal(await path(session), '/manage-users');
      }),
    ));

  it('signs out to the login view when the service rejects the token on the list load', () =>
    withService({ tokenLifetime: '500ms' }, (service) =>
      withApp(async (session) => {
        await registerAll(service, [ADMIN]);
        const { token, user } = await service.login(ADMIN.email, PASSWORD);
        await waitFor(
          async () => (await service.call('GET', 'users.php', { token })).status === 401,
          'the token to expire',
        );
        await session.execute(
          'localStorage.setItem("authToken", arguments[0]); localStorage.setItem("user", arguments[1]);',
          token,
          JSON.stringify(user),
        );
        await session.navigate(`${origin}/manage-users`);
        await waitFor(async () => (await path(session)) === '/login', 'the login route');
        assert.deepEqual(
          await session.execute(
            'return [localStorage.getItem("authToken"), localStorage.getItem("user")]',
          ),
          [null, null],
        );
        assert.ok(!(await bodyText(session)).includes('Manage Users'));
      }),
    ));

  it('keeps the session when the service rejects the token on a Save', () =>
    withService({}, (service) =>
      withApp(async (session) => {
        await registerAll(service, [ADMIN, GRACE]);
        await openManageUsers(session, service);
        await waitForRows(session, (rows) => rows.length === 2, 'the two users');

        // Each request reads the token at that moment, so a token the service never
        // issued reaches it with the Save.
        await session.execute('localStorage.setItem("authToken", "not-a-token")');
        await (await rowButton(session, GRACE.name, 'Edit')).click();
        await (await saveButton(session)).click();
        await waitFor(
          async () =>
            (await bodyText(session)).includes('Invalid session token. Please sign in again.'),
          'the service message',
        );
        assert.equal(await path(session), '/manage-users');
        assert.equal(
          await session.execute('return localStorage.getItem("authToken")'),
          'not-a-token',
        );
        assert.equal(
          (await session.findAll('tbody input')).length,
          2,
          'the row stays in edit mode',
        );
        assert.equal(await textOf(session, 'h1'), 'Manage Users');
      }),
    ));
});
