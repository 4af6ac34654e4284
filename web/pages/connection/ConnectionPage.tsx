export function ConnectionPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Подключение</h1>
    </main>
  );
}
