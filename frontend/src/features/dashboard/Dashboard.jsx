// Placeholder until the view is built.
export default function Dashboard() {
  return <h1>Dashboard</h1>;
}
