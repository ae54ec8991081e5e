import { useEffect, useState } from 'react';
import { BrowserRouter } from 'react-router-dom';
import { hasSession } from '../lib/session.js';
import { loadingText } from '../theme/index.js';
import AppRoutes from './AppRoutes.jsx';

// React Router's upcoming transition mode stays off: a handler that sets the
// flag and navigates must land both in one render, or a guard would see the
// new flag on the old path and push an extra history entry.
const ROUTER_FUTURE = { v7_startTransition: false, v7_relativeSplatPath: false };

export default function App() {
  const [isAuthenticated, setIsAuthenticated] = useState(false);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    // Settled once per page load, before the router first mounts, so no guard
    // ever acts on the initial false of a signed-in start.
    if (hasSession()) setIsAuthenticated(true);
    setLoading(false);
  }, []);

  if (loading) {
    return (
      <div className={loadingText.screen}>
        <div className={loadingText.plain}>Loading...</div>
      </div>
    );
  }

  return (
    <BrowserRouter future={ROUTER_FUTURE}>
      <AppRoutes isAuthenticated={isAuthenticated} setIsAuthenticated={setIsAuthenticated} />
    </BrowserRouter>
  );
}
