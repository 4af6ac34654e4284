export function CollectPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Гео сбор</h1>
    </main>
  );
}
