// How fast the user management view draws a large list in the real program.
//
//   TOLVEX_BUILD_DIR=build-test xvfb-run -a -s "-screen 0 1280x1024x24" \
//     node tests/bench/users-view.mjs [--counts 1000,10000] [--runs 5]
//
// For each list size it starts the reference account service seeded with that many
// accounts, opens the program signed in, and measures inside the page:
//   - entering the route: from the router's move to "/manage-users" until the frame
//     holding the full table has been drawn (the list load's round trip included);
//   - a keystroke in the search field: from its keydown until the frame holding the
//     filtered table has been drawn.
// "Drawn" is taken as the first task after the next animation frame's callbacks, that
// is after the engine has run style, layout and paint for that frame. "script" is when
// the front end's own work for the change has finished (render and DOM updates).
// Targets on the development machine: under 500 ms to the first table and under 50 ms
// per keystroke at 10,000 users.
import { parseArgs } from 'node:util';
import { origin, path, waitFor, withApp } from '../e2e/lib/app.mjs';
import { withService } from '../e2e/lib/service.mjs';

const { values: options } = parseArgs({
  options: {
    counts: { type: 'string', default: '1000,10000' },
    runs: { type: 'string', default: '5' },
  },
});
const counts = options.counts.split(',').map(Number);
const runs = Number(options.runs);

const PASSWORD = 'benchmark password';
const BACKSPACE = '\uE003';

// Installed once per page: times every keystroke from keydown to the drawn frame.
const KEYSTROKE_PROBE = `
  const bench = (window.__keystrokes = { samples: [], start: 0 });
  const count = () => document.querySelector('.mt-4.text-sm.text-gray-600')?.textContent;
  window.addEventListener('keydown', () => { bench.start = performance.now(); }, true);
  // Bubbling at the window comes after the front end's own listener on its root, and
  // this microtask after the render that the input event scheduled.
  window.addEventListener('input', () => {
    const start = bench.start;
    queueMicrotask(() => {
      const script = performance.now();
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () =>
          bench.samples.push({ script: script - start, drawn: performance.now() - start, count: count() });
        channel.port2.postMessage(null);
      });
    });
  });
`;

// Moves the router to the view and resolves with the times once the table is drawn.
const ENTER_ROUTE = `
  const done = arguments[arguments.length - 1];
  const expected = 'Total Users: ' + arguments[0];
  const count = () => document.querySelector('.mt-4.text-sm.text-gray-600')?.textContent;
  performance.clearResourceTimings();
  const start = performance.now();
  let finished = false;
  const observer = new MutationObserver(() => {
    if (finished || count() !== expected) return;
    finished = true;
    observer.disconnect();
    const script = performance.now();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        const load = performance.getEntriesByType('resource').find((entry) => entry.name.endsWith('/users.php'));
        done({
          drawn: performance.now() - start,
          script: script - start,
          answer: load ? load.responseEnd - start : NaN,
          rows: document.querySelectorAll('tbody tr').length,
        });
      };
      channel.port2.postMessage(null);
    });
  });
  observer.observe(document.body, { childList: true, subtree: true, characterData: true });
  history.pushState(null, '', '/manage-users');
  dispatchEvent(new PopStateEvent('popstate'));
`;

const LEAVE_ROUTE = `
  const done = arguments[arguments.length - 1];
  history.pushState(null, '', '/dashboard');
  dispatchEvent(new PopStateEvent('popstate'));
  requestAnimationFrame(() => requestAnimationFrame(() => done(document.querySelectorAll('tbody tr').length)));
`;

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return { min: sorted[0], median, max: sorted.at(-1) };
};
const ms = (value) => `${value.toFixed(1).padStart(7)} ms`;

async function signIn(session, service, email) {
  const { token, user } = await service.login(email, PASSWORD);
  await session.execute(
    'localStorage.setItem("authToken", arguments[0]); localStorage.setItem("user", arguments[1]);',
    token,
    JSON.stringify(user),
  );
  await session.navigate(`${origin}/dashboard`);
  await waitFor(async () => (await path(session)) === '/dashboard', 'the dashboard route');
}

async function measureEntry(session, total) {
  const samples = [];
  for (let run = 0; run < runs; run += 1) {
    const sample = await session.executeAsync(ENTER_ROUTE, total);
    if (sample.rows !== total) throw new Error(`the table holds ${sample.rows} rows, not ${total}`);
    samples.push(sample);
    if (run < runs - 1) await session.executeAsync(LEAVE_ROUTE);
  }
  return samples;
}

// One WebDriver key per step, each measured alone before the next is sent.
async function measureKeys(session, keys) {
  const field = await session.find('input[placeholder="Search users by name or email..."]');
  const results = [];
  for (const key of keys) {
    const before = await session.execute('return window.__keystrokes.samples.length');
    await field.type(key);
    const sample = await waitFor(
      () => session.execute('return window.__keystrokes.samples[arguments[0]]', before),
      'the keystroke to be drawn',
    );
    results.push({ key: key === BACKSPACE ? '⌫' : key, ...sample });
  }
  return results;
}

function report(count, entries, keystrokes) {
  console.log(`\n${count} users (${count + 1} rows with the signed-in account)`);
  const entry = (name) => stats(entries.map((sample) => sample[name]));
  for (const [label, name] of [
    ['route to table drawn', 'drawn'],
    ['  of which: answer received', 'answer'],
    ['  front end done', 'script'],
  ]) {
    const { min, median, max } = entry(name);
    console.log(`  ${label.padEnd(30)} median ${ms(median)}   min ${ms(min)}   max ${ms(max)}`);
  }
  console.log('  keystrokes (keydown to frame drawn / front end done, rows shown after):');
  for (const { key, drawn, script, count: shown } of keystrokes) {
    console.log(`    ${JSON.stringify(key).padEnd(5)} ${ms(drawn)} / ${ms(script)}   ${shown}`);
  }
  const drawn = stats(keystrokes.map((sample) => sample.drawn));
  console.log(`  keystroke drawn: median ${ms(drawn.median)}   max ${ms(drawn.max)}`);
}

for (const count of counts) {
  await withService({ seedUsers: count }, (service) =>
    withApp(async (session) => {
      await service.register('Bench Admin', 'bench@example.test', PASSWORD);
      await signIn(session, service, 'bench@example.test');
      const entries = await measureEntry(session, count + 1);
      await session.execute(KEYSTROKE_PROBE);
      const keystrokes = await measureKeys(session, [
        ...'seed-42',
        ...Array(7).fill(BACKSPACE),
        'z',
        BACKSPACE,
        'Z',
        BACKSPACE,
      ]);
      report(count, entries, keystrokes);
    }),
  );
}
