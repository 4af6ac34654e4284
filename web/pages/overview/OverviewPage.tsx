export function OverviewPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Обзор</h1>
    </main>
  );
}
