export function BothubPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">BotHub</h1>
    </main>
  );
}
