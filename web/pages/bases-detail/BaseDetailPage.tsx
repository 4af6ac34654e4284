export function BaseDetailPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">База</h1>
    </main>
  );
}
