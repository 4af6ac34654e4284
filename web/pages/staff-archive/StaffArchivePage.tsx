export function StaffArchivePage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Архив</h1>
    </main>
  );
}
