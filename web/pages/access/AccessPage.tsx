export function AccessPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Доступы</h1>
    </main>
  );
}
