export function BirthdaysPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Дни рождения</h1>
    </main>
  );
}
