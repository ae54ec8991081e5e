/** @type {import('tailwindcss').Config} */
export default {
  content: {
    // Paths are relative to this file, wherever the build is started from.
    relative: true,
    // Test files are left out so that words in test names never become utilities.
    files: ['./index.html', './src/**/*.{js,jsx}', '!./src/**/*.test.{js,jsx}', '!./src/test/**'],
  },
  theme: {
    extend: {},
  },
  plugins: [],
};
