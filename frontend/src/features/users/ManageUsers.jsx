import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { deleteUser, fetchUsers, FAILURE, SUCCESS, updateUser } from '../../lib/accountService.js';
import { outcomeText } from '../../lib/fallbackTexts.js';
import { readToken, signOut } from '../../lib/session.js';
import {
  actionButton,
  card,
  centredPageBackground,
  countLine,
  dataTable,
  errorAlert,
  headerBar,
  headerBarGroup,
  loadingText,
  pageBackground,
  pageContainer,
  searchFieldWrapper,
  successAlert,
  textInput,
  viewHeading,
} from '../../theme/index.js';
import UserRow from './UserRow.jsx';
import { editProblem, fieldText, matchingUsers, userListOf } from './userRecords.js';

const GRADIENT = 'purple-400 to pink-500';
const ACCENT = 'purple';
const COLUMN_HEADERS = ['ID', 'Name', 'Email', 'Created At', 'Actions'];
const SUCCESS_TEXT_LIFETIME_MS = 3000;
const DELETE_QUESTION = 'Are you sure you want to delete this user?';
const REJECTED_TOKEN_STATUS = 401;

// Ids are the service's, of any type; a symbol can never equal one.
const NOT_EDITING = Symbol('not editing');
const NO_EDIT_FIELDS = { name: '', email: '' };

export default function ManageUsers({ setIsAuthenticated }) {
  const navigate = useNavigate();
  const [users, setUsers] = useState([]);
  const [loading, setLoading] = useState(true);
  const [errorText, setErrorText] = useState('');
  const [successText, setSuccessText] = useState('');
  const [editingId, setEditingId] = useState(NOT_EDITING);
  const [editFields, setEditFields] = useState(NO_EDIT_FIELDS);
  const [searchText, setSearchText] = useState('');

  // Answers and timers outlive the view; once it has gone they must leave
  // the screen alone, so every continuation checks this before it applies.
  // A Save or Delete that succeeds too late starts no reload either: only a
  // reload already under way when the view went may still sign out.
  const mounted = useRef(false);

  // A list load that the service rejects with 401 signs out even when it
  // answers after the view has gone. The router's navigate keeps working
  // then (it pushes onto the router's history, which outlives this view),
  // so the continuation only needs the latest flag setter and navigate.
  const endSession = useRef(null);
  useEffect(() => {
    endSession.current = () => signOut(setIsAuthenticated, navigate);
  });

  // Not awaited by whoever starts it; overlapping loads each apply their own
  // answer when it arrives, so the last successful answer decides the list.
  const loadUsers = useCallback(async () => {
    const outcome = await fetchUsers(readToken());
    const onScreen = mounted.current;
    if (outcome.kind === SUCCESS) {
      if (onScreen) setUsers(userListOf(outcome.users));
    } else {
      if (onScreen) setErrorText(outcomeText('fetchUsers', outcome));
      if (outcome.kind === FAILURE && outcome.status === REJECTED_TOKEN_STATUS) {
        endSession.current();
      }
    }
    if (onScreen) setLoading(false);
  }, []);

  useEffect(() => {
    mounted.current = true;
    loadUsers();
    return () => {
      mounted.current = false;
    };
  }, [loadUsers]);

  // Never cancelled: each success clears whatever success text shows when
  // its own timer fires, even one set by a later success.
  const startClearingTimer = useCallback(() => {
    setTimeout(() => {
      if (mounted.current) setSuccessText('');
    }, SUCCESS_TEXT_LIFETIME_MS);
  }, []);

  const showSuccess = useCallback((text) => {
    setSuccessText(text);
    setErrorText('');
  }, []);

  const startEdit = useCallback((user) => {
    setEditingId(user.id);
    setEditFields({ name: fieldText(user, 'name'), email: fieldText(user, 'email') });
    setErrorText('');
    setSuccessText('');
  }, []);

  const cancelEdit = useCallback(() => {
    setEditingId(NOT_EDITING);
    setEditFields(NO_EDIT_FIELDS);
    setErrorText('');
  }, []);

  const changeEditField = useCallback((field, value) => {
    setEditFields((fields) => ({ ...fields, [field]: value }));
  }, []);

  const saveUser = useCallback(
    async (id, name, email) => {
      const problem = editProblem(name, email);
      if (problem) {
        setErrorText(problem);
        return;
      }
      const outcome = await updateUser(readToken(), id, name, email);
      if (!mounted.current) return;
      if (outcome.kind === SUCCESS) {
        showSuccess('User updated successfully');
        // Closes whichever row is in edit mode by now, not only this one.
        setEditingId(NOT_EDITING);
        loadUsers();
        startClearingTimer();
      } else {
        setErrorText(outcomeText('updateUser', outcome));
      }
    },
    [showSuccess, loadUsers, startClearingTimer],
  );

  const removeUser = useCallback(
    async (id) => {
      if (!window.confirm(DELETE_QUESTION)) return;
      const outcome = await deleteUser(readToken(), id);
      if (!mounted.current) return;
      if (outcome.kind === SUCCESS) {
        showSuccess('User deleted successfully');
        loadUsers();
        startClearingTimer();
      } else {
        setErrorText(outcomeText('deleteUser', outcome));
      }
    },
    [showSuccess, loadUsers, startClearingTimer],
  );

  if (loading) {
    return (
      <div className={centredPageBackground(GRADIENT)}>
        <div className={loadingText.onBackground}>Loading users...</div>
      </div>
    );
  }

  const shownUsers = matchingUsers(users, searchText);

  return (
    <div className={pageBackground(GRADIENT)}>
      <div className={pageContainer}>
        <div className={card('6xl')}>
          <div className={headerBar}>
            <h1 className={viewHeading.headerBar}>Manage Users</h1>
            <div className={headerBarGroup}>
              <button
                type="button"
                className={actionButton('gray')}
                onClick={() => navigate('/dashboard')}
              >
                Back to Dashboard
              </button>
              <button
                type="button"
                className={actionButton('red')}
                onClick={() => signOut(setIsAuthenticated, navigate)}
              >
                Logout
              </button>
            </div>
          </div>

          {errorText && <div className={errorAlert}>{errorText}</div>}
          {successText && <div className={successAlert}>{successText}</div>}

          <div className={searchFieldWrapper}>
            <input
              type="text"
              className={textInput(ACCENT)}
              placeholder="Search users by name or email..."
              value={searchText}
              onChange={(event) => setSearchText(event.target.value)}
            />
          </div>

          <div className={dataTable.wrapper}>
            <table className={dataTable.table}>
              <thead className={dataTable.headerRowGroup}>
                <tr>
                  {COLUMN_HEADERS.map((header) => (
                    <th key={header} className={dataTable.headerCell}>
                      {header}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody className={dataTable.bodyRowGroup}>
                {shownUsers.length === 0 ? (
                  <tr>
                    <td colSpan={COLUMN_HEADERS.length} className={dataTable.emptyCell}>
                      {searchText === ''
                        ? 'No users found.'
                        : 'No users found matching your search.'}
                    </td>
                  </tr>
                ) : (
                  shownUsers.map((user) => (
                    <UserRow
                      key={user.id}
                      user={user}
                      editFields={user.id === editingId ? editFields : undefined}
                      onEdit={startEdit}
                      onDelete={removeUser}
                      onSave={saveUser}
                      onCancel={cancelEdit}
                      onEditFieldChange={changeEditField}
                    />
                  ))
                )}
              </tbody>
            </table>
          </div>

          <div className={countLine}>{`Total Users: ${shownUsers.length}`}</div>
        </div>
      </div>
    </div>
  );
}
