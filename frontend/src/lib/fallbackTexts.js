// What a view shows when an outcome of the account service client carries no
// message of the service's own, by operation and outcome kind.
export const FALLBACK_TEXTS = {
  login: { refusal: 'Login failed', failure: 'An error occurred. Please try again.' },
  register: { refusal: 'Registration failed', failure: 'An error occurred. Please try again.' },
  fetchUsers: { refusal: 'Failed to fetch users', failure: 'Failed to fetch users' },
  updateUser: { refusal: 'Failed to update user', failure: 'Failed to update user' },
  deleteUser: { refusal: 'Failed to delete user', failure: 'Failed to delete user' },
};

/** The text to show for a refusal or failure of `operation`. */
export function outcomeText(operation, outcome) {
  return outcome.message ?? FALLBACK_TEXTS[operation][outcome.kind];
}
