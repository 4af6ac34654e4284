export function RegistryPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Реестр</h1>
    </main>
  );
}
