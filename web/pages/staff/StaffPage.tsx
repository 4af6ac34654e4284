export function StaffPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Сотрудники</h1>
    </main>
  );
}
