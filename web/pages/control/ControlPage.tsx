export function ControlPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Под вопросом</h1>
    </main>
  );
}
