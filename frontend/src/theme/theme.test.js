// @vitest-environment node
import { readFileSync } from 'node:fs';
import postcss from 'postcss';
import tailwindcss from 'tailwindcss';
import { beforeAll, describe, expect, it } from 'vitest';
import tailwindConfig from '../../tailwind.config.js';
import * as theme from './index.js';

const source = readFileSync(new URL('./index.js', import.meta.url), 'utf8');

// Each role as the views ask for it, with the exact class string it must give.
// prettier-ignore
const ROLE_STRINGS = [
  ['page background, green-400 to blue-500', theme.pageBackground('green-400 to blue-500'), 'min-h-screen bg-gradient-to-br from-green-400 to-blue-500'],
  ['page background, purple-400 to pink-500', theme.pageBackground('purple-400 to pink-500'), 'min-h-screen bg-gradient-to-br from-purple-400 to-pink-500'],
  ['centred page background, blue-500 to purple-600', theme.centredPageBackground('blue-500 to purple-600'), 'min-h-screen flex items-center justify-center bg-gradient-to-br from-blue-500 to-purple-600'],
  ['centred page background, purple-500 to pink-600', theme.centredPageBackground('purple-500 to pink-600'), 'min-h-screen flex items-center justify-center bg-gradient-to-br from-purple-500 to-pink-600'],
  ['centred page background, purple-400 to pink-500', theme.centredPageBackground('purple-400 to pink-500'), 'min-h-screen flex items-center justify-center bg-gradient-to-br from-purple-400 to-pink-500'],
  ['page container', theme.pageContainer, 'container mx-auto px-4 py-8'],
  ['card md', theme.card('md'), 'bg-white p-8 rounded-lg shadow-2xl w-full max-w-md'],
  ['card 2xl', theme.card('2xl'), 'bg-white rounded-lg shadow-2xl p-8 max-w-2xl mx-auto'],
  ['card 6xl', theme.card('6xl'), 'bg-white rounded-lg shadow-2xl p-8 max-w-6xl mx-auto'],
  ['view heading in a header bar', theme.viewHeading.headerBar, 'text-3xl font-bold text-gray-800'],
  ['view heading on a form card', theme.viewHeading.formCard, 'text-3xl font-bold text-center mb-6 text-gray-800'],
  ['header bar', theme.headerBar, 'flex justify-between items-center mb-6'],
  ['header bar group', theme.headerBarGroup, 'flex gap-3'],
  ['error alert', theme.errorAlert, 'bg-red-100 border border-red-400 text-red-700 px-4 py-3 rounded mb-4'],
  ['success alert', theme.successAlert, 'bg-green-100 border border-green-400 text-green-700 px-4 py-3 rounded mb-4'],
  ['form stack', theme.formStack, 'space-y-4'],
  ['field label', theme.fieldLabel, 'block text-sm font-medium text-gray-700 mb-1'],
  ['text input, blue', theme.textInput('blue'), 'w-full px-4 py-2 border border-gray-300 rounded-lg focus:ring-2 focus:ring-blue-500 focus:border-transparent outline-none'],
  ['text input, purple', theme.textInput('purple'), 'w-full px-4 py-2 border border-gray-300 rounded-lg focus:ring-2 focus:ring-purple-500 focus:border-transparent outline-none'],
  ['submit button, blue', theme.submitButton('blue'), 'w-full bg-blue-600 text-white py-2 px-4 rounded-lg hover:bg-blue-700 focus:outline-none focus:ring-2 focus:ring-blue-500 focus:ring-offset-2 disabled:opacity-50 disabled:cursor-not-allowed transition duration-200 font-medium'],
  ['submit button, purple', theme.submitButton('purple'), 'w-full bg-purple-600 text-white py-2 px-4 rounded-lg hover:bg-purple-700 focus:outline-none focus:ring-2 focus:ring-purple-500 focus:ring-offset-2 disabled:opacity-50 disabled:cursor-not-allowed transition duration-200 font-medium'],
  ['form footer', theme.formFooter, 'mt-4 text-center text-sm text-gray-600'],
  ['text link, blue', theme.textLink('blue'), 'text-blue-600 hover:text-blue-800 font-medium'],
  ['text link, purple', theme.textLink('purple'), 'text-purple-600 hover:text-purple-800 font-medium'],
  ['action button, red', theme.actionButton('red'), 'bg-red-500 text-white px-4 py-2 rounded-lg hover:bg-red-600 transition duration-200 font-medium'],
  ['action button, gray', theme.actionButton('gray'), 'bg-gray-500 text-white px-4 py-2 rounded-lg hover:bg-gray-600 transition duration-200 font-medium'],
  ['action button, large purple', theme.actionButton('large purple'), 'flex-1 bg-purple-600 text-white px-6 py-3 rounded-lg hover:bg-purple-700 transition duration-200 font-medium text-center'],
  ['action button row', theme.actionButtonRow, 'flex gap-4'],
  ['info panel, green', theme.infoPanel('green'), 'bg-green-50 border border-green-200 rounded-lg p-6 mb-6'],
  ['info panel, blue', theme.infoPanel('blue'), 'bg-blue-50 border border-blue-200 rounded-lg p-6 mb-6'],
  ['table wrapper', theme.dataTable.wrapper, 'overflow-x-auto'],
  ['table', theme.dataTable.table, 'min-w-full bg-white border border-gray-200'],
  ['table header row group', theme.dataTable.headerRowGroup, 'bg-gray-50'],
  ['table header cell', theme.dataTable.headerCell, 'px-6 py-3 text-left text-xs font-medium text-gray-500 uppercase tracking-wider border-b'],
  ['table body row group', theme.dataTable.bodyRowGroup, 'divide-y divide-gray-200'],
  ['table body row', theme.dataTable.bodyRow, 'hover:bg-gray-50'],
  ['table text cell', theme.dataTable.textCell, 'px-6 py-4 whitespace-nowrap text-sm text-gray-900'],
  ['table date cell', theme.dataTable.dateCell, 'px-6 py-4 whitespace-nowrap text-sm text-gray-500'],
  ['table actions cell', theme.dataTable.actionsCell, 'px-6 py-4 whitespace-nowrap text-sm font-medium'],
  ['empty-table cell', theme.dataTable.emptyCell, 'px-6 py-4 text-center text-gray-500'],
  ['row action, save', theme.rowAction('save'), 'text-green-600 hover:text-green-900 font-medium'],
  ['row action, cancel', theme.rowAction('cancel'), 'text-gray-600 hover:text-gray-900 font-medium'],
  ['row action, edit', theme.rowAction('edit'), 'text-blue-600 hover:text-blue-900 font-medium'],
  ['row action, delete', theme.rowAction('delete'), 'text-red-600 hover:text-red-900 font-medium'],
  ['row action group', theme.rowActionGroup, 'flex gap-2'],
  ['inline input', theme.inlineInput, 'w-full px-2 py-1 border border-gray-300 rounded focus:ring-2 focus:ring-purple-500 outline-none'],
  ['loading screen', theme.loadingText.screen, 'flex items-center justify-center h-screen'],
  ['loading text, plain', theme.loadingText.plain, 'text-lg'],
  ['loading text on a background', theme.loadingText.onBackground, 'text-white text-xl'],
  ['green info panel heading', theme.infoPanelHeading('green'), 'text-xl font-semibold text-gray-700 mb-2'],
  ['blue info panel heading', theme.infoPanelHeading('blue'), 'text-lg font-semibold text-gray-700 mb-3'],
  ['detail list', theme.detailList, 'space-y-2'],
  ['info panel text', theme.panelText, 'text-gray-600'],
  ['detail caption', theme.detailCaption, 'font-medium'],
  ['search field wrapper', theme.searchFieldWrapper, 'mb-6'],
  ['count line', theme.countLine, 'mt-4 text-sm text-gray-600'],
];

describe('style roles', () => {
  it.each(ROLE_STRINGS)('%s', (_role, actual, expected) => {
    expect(actual).toBe(expected);
    // Written out whole, so the stylesheet build finds it.
    expect(source).toContain(`'${expected}'`);
  });

  it.each([
    ['pageBackground', 'blue-500 to purple-600'],
    ['centredPageBackground', 'green-400 to blue-500'],
    ['card', 'lg'],
    ['textInput', 'green'],
    ['submitButton', 'Blue'],
    ['textLink', undefined],
    ['actionButton', 'purple'],
    ['infoPanel', 'red'],
    ['rowAction', 'remove'],
    ['infoPanelHeading', 'purple'],
  ])('%s refuses the unknown parameter %j', (role, parameter) => {
    expect(() => theme[role](parameter)).toThrow(/Unknown/);
  });
});

describe('generated stylesheet', () => {
  const stylesheetPath = new URL('../../styles/index.css', import.meta.url);
  let rules;

  beforeAll(async () => {
    const result = await postcss([tailwindcss(tailwindConfig)]).process(
      readFileSync(stylesheetPath, 'utf8'),
      { from: stylesheetPath.pathname },
    );
    rules = [];
    result.root.walkRules((rule) => rules.push(rule.selector));
  });

  const escape = (token) => token.replace(/:/g, '\\:');
  const tokens = [...new Set(ROLE_STRINGS.flatMap(([, , classes]) => classes.split(' ')))];

  it.each(tokens)('has a rule for %s', (token) => {
    const selector = new RegExp(
      `(^|[\\s,>~+])\\.${escape(token).replace(/\\/g, '\\\\')}($|[\\s,:>~+\\[])`,
    );
    expect(rules.some((rule) => selector.test(rule))).toBe(true);
  });

  it('orders container, utilities, base rules, then hover, focus and disabled variants', () => {
    const indexes = (test) => rules.flatMap((rule, index) => (test(rule) ? [index] : []));
    const variant = (name) => indexes((rule) => rule.startsWith(`.${name}\\:`));
    const plain = indexes((rule) => rule.startsWith('.') && !rule.includes('\\:'));
    const container = indexes((rule) => rule === '.container');
    const body = Math.max(...indexes((rule) => rule === 'body'));
    const root = indexes((rule) => rule === '#root')[0];

    expect(container[0]).toBe(plain[0]);
    expect(Math.max(...container)).toBeLessThan(
      Math.min(...plain.filter((i) => !container.includes(i))),
    );
    expect(Math.max(...plain)).toBeLessThan(body);
    expect(body).toBeLessThan(root);
    expect(root).toBeLessThan(Math.min(...variant('hover')));
    expect(Math.max(...variant('hover'))).toBeLessThan(Math.min(...variant('focus')));
    expect(Math.max(...variant('focus'))).toBeLessThan(Math.min(...variant('disabled')));
  });
});
