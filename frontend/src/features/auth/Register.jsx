import { useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { register, SUCCESS } from '../../lib/accountService.js';
import { FALLBACK_TEXTS, outcomeText } from '../../lib/fallbackTexts.js';
import {
  card,
  centredPageBackground,
  errorAlert,
  formFooter,
  formStack,
  submitButton,
  successAlert,
  textLink,
  viewHeading,
} from '../../theme/index.js';
import FormField from './FormField.jsx';

const ACCENT = 'purple';
const MIN_PASSWORD_LENGTH = 6;
const REDIRECT_DELAY_MS = 2000;

const FIELDS = [
  { label: 'Full Name', type: 'text', name: 'name', placeholder: 'Enter your full name' },
  { label: 'Email', type: 'email', name: 'email', placeholder: 'Enter your email' },
  {
    label: 'Password',
    type: 'password',
    name: 'password',
    placeholder: 'Enter your password (min 6 characters)',
    minLength: MIN_PASSWORD_LENGTH,
  },
  {
    label: 'Confirm Password',
    type: 'password',
    name: 'confirmPassword',
    placeholder: 'Confirm your password',
  },
];

const EMPTY_FORM = { name: '', email: '', password: '', confirmPassword: '' };

export default function Register() {
  const navigate = useNavigate();
  const [values, setValues] = useState(EMPTY_FORM);
  const [error, setError] = useState('');
  const [success, setSuccess] = useState('');
  const [busy, setBusy] = useState(false);

  function handleChange(event) {
    const { name, value } = event.target;
    setValues((current) => ({ ...current, [name]: value }));
    setError('');
    setSuccess('');
  }

  async function handleSubmit(event) {
    event.preventDefault();
    setError('');
    setSuccess('');
    const { name, email, password, confirmPassword } = values;
    // The mismatch is checked first, so a differing pair reads as a mismatch
    // whatever its length.
    if (password !== confirmPassword) {
      setError('Passwords do not match');
      return;
    }
    // The engine only checks the length of text the user typed; this catches
    // the rest. `length` counts UTF-16 code units, as the engine does.
    if (password.length < MIN_PASSWORD_LENGTH) {
      setError('Password must be at least 6 characters long');
      return;
    }
    setBusy(true);
    try {
      const outcome = await register(name, email, password);
      if (outcome.kind === SUCCESS) {
        setSuccess('Registration successful! Redirecting to login...');
        // Never cancelled: the move happens even if the user has typed or
        // left this view by then. The router's navigate function pushes onto
        // the history that BrowserRouter owns, and BrowserRouter stays
        // mounted, so it still works after this view has unmounted.
        setTimeout(() => navigate('/login'), REDIRECT_DELAY_MS);
      } else {
        setError(outcomeText('register', outcome));
      }
    } catch {
      setError(FALLBACK_TEXTS.register.failure);
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className={centredPageBackground('purple-500 to pink-600')}>
      <div className={card('md')}>
        <h2 className={viewHeading.formCard}>Register</h2>
        {error && <div className={errorAlert}>{error}</div>}
        {success && <div className={successAlert}>{success}</div>}
        <form className={formStack} onSubmit={handleSubmit}>
          {FIELDS.map((field) => (
            <FormField
              key={field.name}
              accent={ACCENT}
              {...field}
              value={values[field.name]}
              onChange={handleChange}
            />
          ))}
          <button type="submit" disabled={busy} className={submitButton(ACCENT)}>
            {busy ? 'Registering...' : 'Register'}
          </button>
        </form>
        <p className={formFooter}>
          Already have an account?{' '}
          <Link to="/login" className={textLink(ACCENT)}>
            Login here
          </Link>
        </p>
      </div>
    </div>
  );
}
