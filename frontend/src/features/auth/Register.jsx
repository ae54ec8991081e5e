// Placeholder until the view is built.
export default function Register() {
  return <h1>Register</h1>;
}
