export function StaffDetailPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Сотрудник</h1>
    </main>
  );
}
