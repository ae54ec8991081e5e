import { useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { login, SUCCESS } from '../../lib/accountService.js';
import { FALLBACK_TEXTS, outcomeText } from '../../lib/fallbackTexts.js';
import { storeSession } from '../../lib/session.js';
import {
  card,
  centredPageBackground,
  errorAlert,
  formFooter,
  formStack,
  submitButton,
  textLink,
  viewHeading,
} from '../../theme/index.js';
import FormField from './FormField.jsx';

const ACCENT = 'blue';

const FIELDS = [
  { label: 'Email', type: 'email', name: 'email', placeholder: 'Enter your email' },
  { label: 'Password', type: 'password', name: 'password', placeholder: 'Enter your password' },
];

export default function Login({ setIsAuthenticated }) {
  const navigate = useNavigate();
  const [values, setValues] = useState({ email: '', password: '' });
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  function handleChange(event) {
    const { name, value } = event.target;
    setValues((current) => ({ ...current, [name]: value }));
    setError('');
  }

  async function handleSubmit(event) {
    event.preventDefault();
    setError('');
    setBusy(true);
    try {
      const outcome = await login(values.email, values.password);
      if (outcome.kind === SUCCESS) {
        storeSession(outcome.token, outcome.user);
        // Flag first: in this one continuation React applies both in a single
        // render, so the /login guard never redirects on its own and the
        // history gains exactly one entry.
        setIsAuthenticated(true);
        navigate('/dashboard');
      } else {
        setError(outcomeText('login', outcome));
      }
    } catch {
      // A refused storage write, or anything else that breaks while handling
      // the answer, reaches the user as a request failure would.
      setError(FALLBACK_TEXTS.login.failure);
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className={centredPageBackground('blue-500 to purple-600')}>
      <div className={card('md')}>
        <h2 className={viewHeading.formCard}>Login</h2>
        {error && <div className={errorAlert}>{error}</div>}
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
            {busy ? 'Logging in...' : 'Login'}
          </button>
        </form>
        <p className={formFooter}>
          Don&apos;t have an account?{' '}
          <Link to="/register" className={textLink(ACCENT)}>
            Register here
          </Link>
        </p>
      </div>
    </div>
  );
}
