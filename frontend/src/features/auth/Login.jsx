// Placeholder until the view is built.
export default function Login() {
  return <h1>Login</h1>;
}
