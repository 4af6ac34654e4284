export function CollectDetailPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Сбор</h1>
    </main>
  );
}
