import { afterEach } from 'vitest';

// Only the DOM environment gets the DOM helpers and a fresh store per test.
if (typeof window !== 'undefined') {
  await import('@testing-library/jest-dom/vitest');
  const { cleanup } = await import('@testing-library/react');
  afterEach(() => {
    cleanup();
    localStorage.clear();
  });
}
