// Every style role's class string, written out once and in full: Tailwind
// builds the stylesheet by finding these strings literally in the source, so
// a class is never assembled from fragments. Views pick a role (and its
// parameter) from here and never spell a class string themselves.

function variant(table, role) {
  return (key) => {
    const classes = table[key];
    if (classes === undefined) throw new Error(`Unknown ${role}: ${key}`);
    return classes;
  };
}

/** Full-window backdrop of a view, by gradient pair. */
export const pageBackground = variant(
  {
    'green-400 to blue-500': 'min-h-screen bg-gradient-to-br from-green-400 to-blue-500',
    'purple-400 to pink-500': 'min-h-screen bg-gradient-to-br from-purple-400 to-pink-500',
  },
  'page background',
);

/** Backdrop that centres its one child in the window, by gradient pair. */
export const centredPageBackground = variant(
  {
    'blue-500 to purple-600':
      'min-h-screen flex items-center justify-center bg-gradient-to-br from-blue-500 to-purple-600',
    'purple-500 to pink-600':
      'min-h-screen flex items-center justify-center bg-gradient-to-br from-purple-500 to-pink-600',
    'purple-400 to pink-500':
      'min-h-screen flex items-center justify-center bg-gradient-to-br from-purple-400 to-pink-500',
  },
  'centred page background',
);

export const pageContainer = 'container mx-auto px-4 py-8';

/** White panel holding a view's content, by maximum width. */
export const card = variant(
  {
    md: 'bg-white p-8 rounded-lg shadow-2xl w-full max-w-md',
    '2xl': 'bg-white rounded-lg shadow-2xl p-8 max-w-2xl mx-auto',
    '6xl': 'bg-white rounded-lg shadow-2xl p-8 max-w-6xl mx-auto',
  },
  'card width',
);

export const viewHeading = {
  /** Level-1 heading, first child of a header bar. */
  headerBar: 'text-3xl font-bold text-gray-800',
  /** Level-2 heading at the top of a form card. */
  formCard: 'text-3xl font-bold text-center mb-6 text-gray-800',
};

export const headerBar = 'flex justify-between items-center mb-6';
export const headerBarGroup = 'flex gap-3';

export const errorAlert = 'bg-red-100 border border-red-400 text-red-700 px-4 py-3 rounded mb-4';
export const successAlert =
  'bg-green-100 border border-green-400 text-green-700 px-4 py-3 rounded mb-4';

export const formStack = 'space-y-4';
export const fieldLabel = 'block text-sm font-medium text-gray-700 mb-1';

/** One-line input of a form or the search field, by accent. */
export const textInput = variant(
  {
    blue: 'w-full px-4 py-2 border border-gray-300 rounded-lg focus:ring-2 focus:ring-blue-500 focus:border-transparent outline-none',
    purple:
      'w-full px-4 py-2 border border-gray-300 rounded-lg focus:ring-2 focus:ring-purple-500 focus:border-transparent outline-none',
  },
  'accent',
);

/** Full-width button that ends a form, by accent. */
export const submitButton = variant(
  {
    blue: 'w-full bg-blue-600 text-white py-2 px-4 rounded-lg hover:bg-blue-700 focus:outline-none focus:ring-2 focus:ring-blue-500 focus:ring-offset-2 disabled:opacity-50 disabled:cursor-not-allowed transition duration-200 font-medium',
    purple:
      'w-full bg-purple-600 text-white py-2 px-4 rounded-lg hover:bg-purple-700 focus:outline-none focus:ring-2 focus:ring-purple-500 focus:ring-offset-2 disabled:opacity-50 disabled:cursor-not-allowed transition duration-200 font-medium',
  },
  'accent',
);

export const formFooter = 'mt-4 text-center text-sm text-gray-600';

/** Link inside running text, by accent. */
export const textLink = variant(
  {
    blue: 'text-blue-600 hover:text-blue-800 font-medium',
    purple: 'text-purple-600 hover:text-purple-800 font-medium',
  },
  'accent',
);

/** Filled button outside a form: red for Logout, gray for going back, large purple in a row. */
export const actionButton = variant(
  {
    red: 'bg-red-500 text-white px-4 py-2 rounded-lg hover:bg-red-600 transition duration-200 font-medium',
    gray: 'bg-gray-500 text-white px-4 py-2 rounded-lg hover:bg-gray-600 transition duration-200 font-medium',
    'large purple':
      'flex-1 bg-purple-600 text-white px-6 py-3 rounded-lg hover:bg-purple-700 transition duration-200 font-medium text-center',
  },
  'action button colour',
);

/** Row that holds large action buttons. */
export const actionButtonRow = 'flex gap-4';

/** Tinted box inside a card, by colour. */
export const infoPanel = variant(
  {
    green: 'bg-green-50 border border-green-200 rounded-lg p-6 mb-6',
    blue: 'bg-blue-50 border border-blue-200 rounded-lg p-6 mb-6',
  },
  'info panel colour',
);

export const dataTable = {
  wrapper: 'overflow-x-auto',
  table: 'min-w-full bg-white border border-gray-200',
  headerRowGroup: 'bg-gray-50',
  headerCell:
    'px-6 py-3 text-left text-xs font-medium text-gray-500 uppercase tracking-wider border-b',
  bodyRowGroup: 'divide-y divide-gray-200',
  bodyRow: 'hover:bg-gray-50',
  textCell: 'px-6 py-4 whitespace-nowrap text-sm text-gray-900',
  dateCell: 'px-6 py-4 whitespace-nowrap text-sm text-gray-500',
  actionsCell: 'px-6 py-4 whitespace-nowrap text-sm font-medium',
  emptyCell: 'px-6 py-4 text-center text-gray-500',
};

/** Text-only button in the actions column, by action. */
export const rowAction = variant(
  {
    save: 'text-green-600 hover:text-green-900 font-medium',
    cancel: 'text-gray-600 hover:text-gray-900 font-medium',
    edit: 'text-blue-600 hover:text-blue-900 font-medium',
    delete: 'text-red-600 hover:text-red-900 font-medium',
  },
  'row action',
);

/** Holds the two actions of a table row. */
export const rowActionGroup = 'flex gap-2';

export const inlineInput =
  'w-full px-2 py-1 border border-gray-300 rounded focus:ring-2 focus:ring-purple-500 outline-none';

export const loadingText = {
  /** Full-height box of the root loading screen, on the white canvas. */
  screen: 'flex items-center justify-center h-screen',
  /** The text on the root loading screen. */
  plain: 'text-lg',
  /** The text on a page background (the user list while it loads). */
  onBackground: 'text-white text-xl',
};

export const infoPanelHeading = variant(
  {
    green: 'text-xl font-semibold text-gray-700 mb-2',
    blue: 'text-lg font-semibold text-gray-700 mb-3',
  },
  'info panel colour',
);

/** List of the user's details in the green info panel. */
export const detailList = 'space-y-2';
/** Body text in the info panels. */
export const panelText = 'text-gray-600';
/** Caption before each detail. */
export const detailCaption = 'font-medium';
/** Wrapper of the user list's search field. */
export const searchFieldWrapper = 'mb-6';
/** Count line under the user table. */
export const countLine = 'mt-4 text-sm text-gray-600';
