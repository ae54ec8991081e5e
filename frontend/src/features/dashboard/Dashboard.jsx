import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { readUser, signOut } from '../../lib/session.js';
import {
  actionButton,
  actionButtonRow,
  card,
  detailCaption,
  detailList,
  headerBar,
  infoPanel,
  infoPanelHeading,
  pageBackground,
  pageContainer,
  panelText,
  viewHeading,
} from '../../theme/index.js';

// The stored record is whatever the service sent at sign-in. React renders
// text and numbers, but throws on an object and drops a boolean; a member that
// is not text or a number is shown as missing rather than blanking the window.
function shown(value) {
  return typeof value === 'string' || typeof value === 'number' ? value : null;
}

function Detail({ caption, value }) {
  return (
    <p className={panelText}>
      <span className={detailCaption}>{caption}</span> {shown(value)}
    </p>
  );
}

export default function Dashboard({ setIsAuthenticated }) {
  const navigate = useNavigate();
  const [user, setUser] = useState(null);

  useEffect(() => {
    // Once per mount: a later sign-in elsewhere or an edit of the user's own
    // record is not reflected until the view mounts again.
    setUser(readUser());
  }, []);

  return (
    <div className={pageBackground('green-400 to blue-500')}>
      <div className={pageContainer}>
        <div className={card('2xl')}>
          <div className={headerBar}>
            <h1 className={viewHeading.headerBar}>Dashboard</h1>
            <button
              className={actionButton('red')}
              onClick={() => signOut(setIsAuthenticated, navigate)}
            >
              Logout
            </button>
          </div>
          <div className={infoPanel('green')}>
            <h2 className={infoPanelHeading('green')}>Welcome!</h2>
            {user && (
              <div className={detailList}>
                <Detail caption="Name:" value={user.name} />
                <Detail caption="Email:" value={user.email} />
              </div>
            )}
          </div>
          <div className={infoPanel('blue')}>
            <h3 className={infoPanelHeading('blue')}>You are successfully logged in!</h3>
            <p className={panelText}>
              This is your dashboard. You can add more features and functionality here.
            </p>
          </div>
          <div className={actionButtonRow}>
            <button
              className={actionButton('large purple')}
              onClick={() => navigate('/manage-users')}
            >
              Manage Users
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
