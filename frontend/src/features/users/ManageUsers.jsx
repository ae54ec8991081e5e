// Placeholder until the view is built.
export default function ManageUsers() {
  return <h1>ManageUsers</h1>;
}
