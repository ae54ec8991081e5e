import { memo } from 'react';
import { dataTable, inlineInput, rowAction, rowActionGroup } from '../../theme/index.js';
import { createdDate, fieldText } from './userRecords.js';

/**
 * One record of the user table. Memoised because the table holds every
 * record: a keystroke in the search field or an inline input then redraws
 * only the rows whose record or edit state changed. That holds only while
 * the parent passes stable handlers and `editFields` to the editing row alone.
 */
function UserRow({ user, editFields, onEdit, onDelete, onSave, onCancel, onEditFieldChange }) {
  const editing = editFields !== undefined;
  return (
    <tr className={dataTable.bodyRow}>
      <td className={dataTable.textCell}>{user.id}</td>
      <td className={dataTable.textCell}>
        {editing ? (
          <input
            type="text"
            className={inlineInput}
            value={editFields.name}
            onChange={(event) => onEditFieldChange('name', event.target.value)}
          />
        ) : (
          fieldText(user, 'name')
        )}
      </td>
      <td className={dataTable.textCell}>
        {editing ? (
          <input
            type="email"
            className={inlineInput}
            value={editFields.email}
            onChange={(event) => onEditFieldChange('email', event.target.value)}
          />
        ) : (
          fieldText(user, 'email')
        )}
      </td>
      <td className={dataTable.dateCell}>{createdDate(user.created_at)}</td>
      <td className={dataTable.actionsCell}>
        <div className={rowActionGroup}>
          {editing ? (
            <>
              <button
                type="button"
                className={rowAction('save')}
                onClick={() => onSave(user.id, editFields.name, editFields.email)}
              >
                Save
              </button>
              <button type="button" className={rowAction('cancel')} onClick={onCancel}>
                Cancel
              </button>
            </>
          ) : (
            <>
              <button type="button" className={rowAction('edit')} onClick={() => onEdit(user)}>
                Edit
              </button>
              <button
                type="button"
                className={rowAction('delete')}
                onClick={() => onDelete(user.id)}
              >
                Delete
              </button>
            </>
          )}
        </div>
      </td>
    </tr>
  );
}

export default memo(UserRow);
