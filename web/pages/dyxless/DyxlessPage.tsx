export function DyxlessPage() {
  return (
    <main className="p-6">
      <h1 className="text-2xl font-medium">Духлес</h1>
    </main>
  );
}
