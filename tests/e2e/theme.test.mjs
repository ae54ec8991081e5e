// The theme's class strings as the real engine computes them with the built stylesheet.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import * as theme from '../../frontend/src/theme/index.js';
import { waitFor, withApp } from './lib/app.mjs';

// Renders each [tag, classes] into the page and returns the computed properties asked for.
// `focus` focuses the element first; `disabled` disables it.
const probeScript = `
  const [probes] = arguments;
  const host = document.createElement('div');
  host.style.width = '600px';
  document.body.appendChild(host);
  const results = probes.map(({ tag, classes, properties, focus, disabled }) => {
    const element = document.createElement(tag);
    element.className = classes;
    if (tag === 'button' || tag === 'input') element.type = tag === 'button' ? 'submit' : 'text';
    if (disabled) element.disabled = true;
    host.appendChild(element);
    if (focus) element.focus();
    const style = getComputedStyle(element);
    const values = Object.fromEntries(properties.map((p) => [p, style.getPropertyValue(p).replace(/\\s+/g, ' ').trim()]));
    element.remove();
    return values;
  });
  host.remove();
  return results;
`;

async function probe(session, probes) {
  // Transitions would report the start value of a focus or disabled change.
  await session.execute(
    'document.head.insertAdjacentHTML("beforeend", "<style>*{transition:none!important}</style>")',
  );
  return session.execute(probeScript, probes);
}

const white = 'rgb(255, 255, 255)';
const noShadow = 'rgba(0, 0, 0, 0) 0px 0px 0px 0px';

describe('visual theme in the engine', () => {
  it('computes the roles with their states', () =>
    withApp(async (session) => {
      await waitFor(
        () => session.execute('return document.styleSheets.length > 0'),
        'the stylesheet',
      );
      const cases = [
        {
          name: 'blue submit button',
          tag: 'button',
          classes: theme.submitButton('blue'),
          expected: {
            'background-color': 'rgb(37, 99, 235)',
            color: white,
            'padding-top': '8px',
            'padding-left': '16px',
            'border-top-left-radius': '8px',
            'font-weight': '500',
            width: '600px',
            cursor: 'pointer',
          },
        },
        {
          name: 'blue submit button, focused',
          tag: 'button',
          focus: true,
          classes: theme.submitButton('blue'),
          expected: {
            'box-shadow': `${white} 0px 0px 0px 2px, rgb(59, 130, 246) 0px 0px 0px 4px, rgba(0, 0, 0, 0) 0px 0px 0px 0px`,
            'outline-style': 'solid',
            'outline-color': 'rgba(0, 0, 0, 0)',
            'outline-offset': '2px',
          },
        },
        {
          name: 'purple submit button, disabled',
          tag: 'button',
          disabled: true,
          classes: theme.submitButton('purple'),
          expected: {
            opacity: '0.5',
            cursor: 'not-allowed',
            'background-color': 'rgb(147, 51, 234)',
          },
        },
        {
          name: 'purple text input, focused',
          tag: 'input',
          focus: true,
          classes: theme.textInput('purple'),
          expected: {
            'border-top-color': 'rgba(0, 0, 0, 0)',
            'box-shadow': `${white} 0px 0px 0px 0px, rgb(168, 85, 247) 0px 0px 0px 2px, ${noShadow}`,
            'padding-left': '16px',
            'border-top-left-radius': '8px',
          },
        },
        {
          name: 'blue text input',
          tag: 'input',
          classes: theme.textInput('blue'),
          expected: {
            'border-top-color': 'rgb(209, 213, 219)',
            'border-top-width': '1px',
            'box-shadow': 'none',
          },
        },
        {
          name: 'inline input, focused: the gray border stays',
          tag: 'input',
          focus: true,
          classes: theme.inlineInput,
          expected: {
            'border-top-color': 'rgb(209, 213, 219)',
            'box-shadow': `${white} 0px 0px 0px 0px, rgb(168, 85, 247) 0px 0px 0px 2px, ${noShadow}`,
            'border-top-left-radius': '4px',
          },
        },
        {
          name: 'error alert',
          tag: 'div',
          classes: theme.errorAlert,
          expected: {
            'background-color': 'rgb(254, 226, 226)',
            'border-top': '1px solid rgb(248, 113, 113)',
            color: 'rgb(185, 28, 28)',
            'padding-top': '12px',
            'padding-left': '16px',
            'margin-bottom': '16px',
            'border-top-left-radius': '4px',
          },
        },
        {
          name: 'form card',
          tag: 'div',
          classes: theme.card('md'),
          expected: {
            'background-color': white,
            'padding-top': '32px',
            'max-width': '448px',
            'box-shadow': `${noShadow}, ${noShadow}, rgba(0, 0, 0, 0.25) 0px 25px 50px -12px`,
          },
        },
        {
          name: 'login page background',
          tag: 'div',
          classes: theme.centredPageBackground('blue-500 to purple-600'),
          expected: {
            'background-image':
              'linear-gradient(to right bottom, rgb(59, 130, 246), rgb(147, 51, 234))',
            display: 'flex',
            'align-items': 'center',
            'justify-content': 'center',
          },
        },
        {
          name: 'table header cell',
          tag: 'th',
          classes: theme.dataTable.headerCell,
          expected: {
            'text-transform': 'uppercase',
            'letter-spacing': '0.6px',
            'font-size': '12px',
            color: 'rgb(107, 114, 128)',
            'border-bottom': '1px solid rgb(229, 231, 235)',
          },
        },
        {
          name: 'red action button',
          tag: 'button',
          classes: theme.actionButton('red'),
          expected: { 'background-color': 'rgb(239, 68, 68)', 'font-weight': '500' },
        },
      ];
      // The probe disables transitions, so read the duration from an untouched page.
      const [duration] = await session.execute(probeScript, [
        { tag: 'button', classes: theme.actionButton('red'), properties: ['transition-duration'] },
      ]);
      assert.equal(duration['transition-duration'], '0.2s');

      const results = await probe(
        session,
        cases.map(({ tag, classes, focus, disabled, expected }) => ({
          tag,
          classes,
          focus,
          disabled,
          properties: Object.keys(expected),
        })),
      );
      cases.forEach((c, i) => {
        const actual = Object.fromEntries(
          Object.entries(results[i]).map(([k, v]) => [
            k,
            v.replace(/\(\s+/g, '(').replace(/\s+,/g, ',').replace(/\s+\)/g, ')'),
          ]),
        );
        assert.deepEqual(actual, c.expected, c.name);
      });
    }));

  it('sizes the page container by the window width', () =>
    withApp(async (session) => {
      const containerWidth = () =>
        session.execute(
          `
          const el = document.createElement('div');
          el.className = arguments[0];
          document.body.appendChild(el);
          const width = getComputedStyle(el).maxWidth;
          el.remove();
          return [window.innerWidth, width];`,
          theme.pageContainer,
        );
      for (const [windowWidth, maxWidth] of [
        [600, 'none'],
        [700, '640px'],
        [800, '768px'],
        [1100, '1024px'],
      ]) {
        await session.setWindowRect({ width: windowWidth, height: 600 });
        const [inner, width] = await waitFor(async () => {
          const value = await containerWidth();
          return value[0] === windowWidth && value;
        }, `a ${windowWidth} px window`);
        assert.equal(width, maxWidth, `container at ${inner} px`);
      }
    }));
});
