export function NotFoundPage() {
  return (
    <div className="p-6">
      <h1 className="text-2xl font-medium">Страница не найдена</h1>
    </div>
  );
}
