export function ImportPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Импорт</h1>
    </main>
  );
}
