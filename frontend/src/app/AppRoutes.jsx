import { Navigate, Route, Routes } from 'react-router-dom';
import Login from '../features/auth/Login.jsx';
import Register from '../features/auth/Register.jsx';
import Dashboard from '../features/dashboard/Dashboard.jsx';
import ManageUsers from '../features/users/ManageUsers.jsx';

/**
 * The route table. Guards read only the flag they are given, and the table is
 * rebuilt on every render, so a flag change re-resolves the current path at
 * once. Redirects push a history entry. Paths match whole, without regard to
 * case and ignoring trailing slashes; an unlisted path renders nothing.
 */
export default function AppRoutes({ isAuthenticated, setIsAuthenticated }) {
  return (
    <Routes>
      <Route
        path="/login"
        element={
          isAuthenticated ? (
            <Navigate to="/dashboard" />
          ) : (
            <Login setIsAuthenticated={setIsAuthenticated} />
          )
        }
      />
      <Route
        path="/register"
        element={isAuthenticated ? <Navigate to="/dashboard" /> : <Register />}
      />
      <Route
        path="/dashboard"
        element={
          isAuthenticated ? (
            <Dashboard setIsAuthenticated={setIsAuthenticated} />
          ) : (
            <Navigate to="/login" />
          )
        }
      />
      <Route
        path="/manage-users"
        element={
          isAuthenticated ? (
            <ManageUsers setIsAuthenticated={setIsAuthenticated} />
          ) : (
            <Navigate to="/login" />
          )
        }
      />
      <Route path="/" element={<Navigate to="/login" />} />
    </Routes>
  );
}
