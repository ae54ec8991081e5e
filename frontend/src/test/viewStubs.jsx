import { useNavigate } from 'react-router-dom';
import { signOut } from '../lib/session.js';

// Stand-ins for the four views in route-table tests: each shows its name as a
// heading, records the properties it was given and offers the flag changes
// and navigations that the real views make.

export const receivedProps = {};

export function stubView(name) {
  function StubView(props) {
    const navigate = useNavigate();
    receivedProps[name] = Object.keys(props);
    const { setIsAuthenticated } = props;
    return (
      <div>
        <h1>{name}</h1>
        {name === 'Login' && (
          <>
            <button
              onClick={() => {
                setIsAuthenticated(true);
                navigate('/dashboard');
              }}
            >
              Sign in
            </button>
            <button onClick={() => setIsAuthenticated(true)}>Set flag</button>
          </>
        )}
        {(name === 'Dashboard' || name === 'ManageUsers') && (
          <>
            <button onClick={() => signOut(setIsAuthenticated, navigate)}>Sign out</button>
            <button onClick={() => setIsAuthenticated(false)}>Clear flag</button>
          </>
        )}
      </div>
    );
  }
  return { default: StubView };
}
