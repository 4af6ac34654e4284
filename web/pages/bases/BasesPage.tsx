export function BasesPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Базы</h1>
    </main>
  );
}
